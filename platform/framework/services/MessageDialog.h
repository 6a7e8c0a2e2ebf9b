#pragma once

#include <QString>

#include <deque>
#include <vector>

// One button of a message dialog.
struct MessageDialogButton {
    QString Caption;
    bool Visible = false;
    bool Default = false;
    bool Cancel = false;
};

// A modal message dialog with an action, a cancel and an alternate button. ShowModal returns
// the button pressed, or none when the dialog was closed without one (counted as cancel by
// most callers).
class MessageDialog
{
  public:
    MessageDialog();

    enum class Icon { None, Note, Caution, Stop, Question };

    QString Title;
    QString Message;
    QString Explanation;
    Icon IconKind = Icon::Note;
    MessageDialogButton ActionButton;
    MessageDialogButton CancelButton;
    MessageDialogButton AlternateActionButton;

    MessageDialogButton *ShowModal();
};

// How a message dialog is shown. Answers: 0 action, 1 cancel, 2 alternate, -1 none.
class MessageDialogService
{
  public:
    virtual ~MessageDialogService() = default;
    virtual int choose(const MessageDialog &dialog) = 0;

    static MessageDialogService &instance();
    static void setInstance(MessageDialogService *service);
};

// Answers from a queue (cancel, or the given fallback, once it runs dry) and keeps every dialog.
class ScriptedMessageDialog : public MessageDialogService
{
  public:
    int choose(const MessageDialog &dialog) override
    {
        shown.push_back(dialog);
        if (answers.empty()) {
            return fallback;
        }
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<int> answers;
    int fallback = 1;
    std::vector<MessageDialog> shown;
};
