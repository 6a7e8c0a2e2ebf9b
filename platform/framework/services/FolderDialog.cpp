/*
 * Shows a modal folder chooser through a replaceable service. ShowModal hands the dialog to the
 * current service, which is the Qt one unless setInstance has put another in its place.
 */
#include "platform/framework/services/FolderDialog.h"

#include <QApplication>
#include <QFileDialog>

namespace
{

class QtFolderDialog : public FolderDialogService
{
  public:
    FolderItem choose(const FolderDialog &dialog) override
    {
        QFileDialog chooser(QApplication::activeWindow(), dialog.Title);
        chooser.setFileMode(QFileDialog::Directory);
        chooser.setOption(QFileDialog::ShowDirsOnly, true);
        if (!dialog.PromptText.isEmpty()) {
            chooser.setLabelText(QFileDialog::Accept, dialog.PromptText);
        }
        if (!dialog.InitialFolder.isNull()) {
            chooser.setDirectory(dialog.InitialFolder.nativePath());
        }
        // Cancelling and accepting with nothing selected give the same answer, a default
        // FolderItem.
        if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
            return {};
        }
        return FolderItem(chooser.selectedFiles().first());
    }
};

FolderDialogService *&current()
{
    static FolderDialogService *service = nullptr;
    return service;
}

} // namespace

FolderItem FolderDialog::ShowModal()
{
    return FolderDialogService::instance().choose(*this);
}

FolderDialogService &FolderDialogService::instance()
{
    static QtFolderDialog qtService;
    return current() ? *current() : qtService;
}

// The pointer is kept but not owned, so the service must live until it is replaced; null brings
// the Qt dialog back.
void FolderDialogService::setInstance(FolderDialogService *service)
{
    current() = service;
}
