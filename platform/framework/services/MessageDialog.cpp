/*
 * Turns a message dialog's settings into a modal box, and the button pressed into a pointer to one
 * of the dialog's own buttons. ShowModal passes the dialog to the current service, which answers
 * with a number, and maps that number back to a button. A service put in with setInstance has to
 * use the same numbers as the Qt one.
 */
#include "platform/framework/services/MessageDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace
{

class QtMessageDialog : public MessageDialogService
{
  public:
    int choose(const MessageDialog &dialog) override
    {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(dialog.Title);
        box.setText(dialog.Message);
        box.setInformativeText(dialog.Explanation);
        switch (dialog.IconKind) {
        case MessageDialog::Icon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case MessageDialog::Icon::Note:
            box.setIcon(QMessageBox::Information);
            break;
        case MessageDialog::Icon::Caution:
            box.setIcon(QMessageBox::Warning);
            break;
        case MessageDialog::Icon::Stop:
            box.setIcon(QMessageBox::Critical);
            break;
        case MessageDialog::Icon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        }
        // A button that is not visible leaves its pointer null. The tests on pressed below keep a
        // box closed without a button from matching such a null pointer.
        QPushButton *action = nullptr;
        QPushButton *cancel = nullptr;
        QPushButton *alternate = nullptr;
        if (dialog.ActionButton.Visible) {
            action = box.addButton(dialog.ActionButton.Caption, QMessageBox::AcceptRole);
            box.setDefaultButton(action);
        }
        if (dialog.AlternateActionButton.Visible) {
            alternate = box.addButton(dialog.AlternateActionButton.Caption, QMessageBox::DestructiveRole);
        }
        if (dialog.CancelButton.Visible) {
            cancel = box.addButton(dialog.CancelButton.Caption, QMessageBox::RejectRole);
            // Escape and closing the window then count as pressing this button, so they answer 1
            // and not -1.
            box.setEscapeButton(cancel);
        }
        box.exec();
        QAbstractButton *pressed = box.clickedButton();
        if (pressed && pressed == action) {
            return 0;
        }
        if (pressed && pressed == cancel) {
            return 1;
        }
        if (pressed && pressed == alternate) {
            return 2;
        }
        return -1;
    }
};

MessageDialogService *&current()
{
    static MessageDialogService *service = nullptr;
    return service;
}

} // namespace

// Only the action button starts out visible; a caller that wants one of the others has to set its
// Visible.
MessageDialog::MessageDialog()
{
    ActionButton.Caption = QStringLiteral("OK");
    ActionButton.Visible = true;
    ActionButton.Default = true;
    CancelButton.Caption = QStringLiteral("Cancel");
    CancelButton.Cancel = true;
    AlternateActionButton.Caption = QStringLiteral("Don't Save");
}

// The result points into this dialog, so it is compared with the address of a button and is valid
// only while the dialog lives.
MessageDialogButton *MessageDialog::ShowModal()
{
    switch (MessageDialogService::instance().choose(*this)) {
    case 0:
        return &ActionButton;
    case 1:
        return &CancelButton;
    case 2:
        return &AlternateActionButton;
    default:
        return nullptr;
    }
}

MessageDialogService &MessageDialogService::instance()
{
    static QtMessageDialog qtService;
    return current() ? *current() : qtService;
}

// The service is not owned here; null brings the Qt dialog back.
void MessageDialogService::setInstance(MessageDialogService *service)
{
    current() = service;
}
