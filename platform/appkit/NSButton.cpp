/*
 * Turns a reported click into the subclass's Event_Action and puts an NSImage on a Qt button.
 */
#include "platform/appkit/NSButton.h"

#include "platform/framework/EventDelivery.h"

#include <QAbstractButton>

void NSButton::performClick()
{
    events::deliver("a toolbar button", [this] { Event_Action(); });
}

void NSButton::setImageOn(QAbstractButton *button, const NSImage &image)
{
    if (!button) {
        return;
    }
    button->setIcon(image.icon(button->palette().color(QPalette::ButtonText)));
    // An empty size leaves the button's icon size as it was.
    if (!image.size().isEmpty()) {
        button->setIconSize(image.size().toSize());
    }
}
