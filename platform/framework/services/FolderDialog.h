#pragma once

#include "platform/framework/FolderItem.h"

#include <QString>

#include <deque>
#include <vector>

// The modal dialog that chooses a folder. ShowModal returns the folder, or none when cancelled.
class FolderDialog
{
  public:
    QString Title;
    QString PromptText;
    FolderItem InitialFolder;

    FolderItem ShowModal();
};

class FolderDialogService
{
  public:
    virtual ~FolderDialogService() = default;
    virtual FolderItem choose(const FolderDialog &dialog) = 0;

    static FolderDialogService &instance();
    static void setInstance(FolderDialogService *service);
};

// Answers from a queue (none, as a cancel, once it runs dry) and keeps every dialog.
class ScriptedFolderDialog : public FolderDialogService
{
  public:
    FolderItem choose(const FolderDialog &dialog) override
    {
        shown.push_back(dialog);
        if (answers.empty()) {
            return {};
        }
        FolderItem answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<FolderItem> answers;
    std::vector<FolderDialog> shown;
};
