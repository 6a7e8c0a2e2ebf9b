/*
 * Shows one text in a modal box with an OK button, through a service that setInstance can swap for
 * another.
 */
#include "platform/framework/services/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace
{

class QtMessageBox : public MessageBoxService
{
  public:
    void show(const QString &text) override
    {
        QMessageBox box(QApplication::activeWindow());
        box.setIcon(QMessageBox::NoIcon);
        box.setText(text);
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
    }
};

// Returned by reference so that setInstance can assign through it; while it holds null, instance()
// falls back to the Qt box.
MessageBoxService *&current()
{
    static MessageBoxService *service = nullptr;
    return service;
}

} // namespace

MessageBoxService &MessageBoxService::instance()
{
    static QtMessageBox qtService;
    return current() ? *current() : qtService;
}

void MessageBoxService::setInstance(MessageBoxService *service)
{
    current() = service;
}

void MessageBox(const QString &text)
{
    MessageBoxService::instance().show(text);
}
