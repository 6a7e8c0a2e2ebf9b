#include "platform/appkit/NSButton.h"

#include <QAbstractButton>

void NSButton::setImageOn(QAbstractButton *button, const NSImage &image)
{
    if (!button) {
        return;
    }
    button->setIcon(image.icon(button->palette().color(QPalette::ButtonText)));
    if (!image.size().isEmpty()) {
        button->setIconSize(image.size().toSize());
    }
}
