/*
 * Provides one shared clipboard, the Qt desktop one unless setInstance has put another in its
 * place.
 */
#include "platform/framework/services/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>

namespace
{

class DesktopClipboard : public Clipboard
{
  public:
    QString text() const override { return QGuiApplication::clipboard()->text(); }
    void setText(const QString &text) override { QGuiApplication::clipboard()->setText(text); }
    QImage picture() const override { return QGuiApplication::clipboard()->image(); }
    void setPicture(const QImage &picture) override { QGuiApplication::clipboard()->setImage(picture); }
    void setContents(const QString &text, const QImage &picture) override
    {
        auto data = std::make_unique<QMimeData>();
        data->setText(text);
        // With a null picture, only text is offered for pasting.
        if (!picture.isNull()) {
            data->setImageData(picture);
        }
        // The clipboard takes ownership of the data. Text and picture go in together, since
        // separate calls would replace each other.
        QGuiApplication::clipboard()->setMimeData(data.release());
    }
};

Clipboard *&current()
{
    static Clipboard *clipboard = nullptr;
    return clipboard;
}

} // namespace

Clipboard &Clipboard::instance()
{
    static DesktopClipboard desktop;
    return current() ? *current() : desktop;
}

void Clipboard::setInstance(Clipboard *clipboard)
{
    // The pointer is not owned and must outlive its use; null restores the desktop clipboard.
    current() = clipboard;
}
