#pragma once

#include "platform/appkit/NSObject.h"
#include "platform/appkit/NSToolbarItem.h"

#include <QString>
#include <QStringList>

#include <memory>

// AppKit's identifiers of the space items, which the toolbar supplies itself.
inline const QString NSToolbarSpaceItemIdentifier = QStringLiteral("NSToolbarSpaceItem");
inline const QString NSToolbarFlexibleSpaceItemIdentifier = QStringLiteral("NSToolbarFlexibleSpaceItem");

// A window toolbar whose delegate questions arrive at the object itself as events: which
// identifiers it allows and shows, and the item for an identifier. NSWindow::setToolbar asks them.
class NSToolbar : public NSObject
{
  public:
    enum DisplayMode {
        NSToolbarDisplayModeDefault = 0,
        NSToolbarDisplayModeIconAndLabel = 1,
        NSToolbarDisplayModeIconOnly = 2,
        NSToolbarDisplayModeLabelOnly = 3
    };
    enum SizeMode { NSToolbarSizeModeDefault = 0, NSToolbarSizeModeRegular = 1, NSToolbarSizeModeSmall = 2 };

    NSToolbar() = default;
    explicit NSToolbar(const QString &identifier) : m_identifier(identifier) {}

    const QString &identifier() const { return m_identifier; }

    bool allowsUserCustomization = true;
    int displayMode = NSToolbarDisplayModeDefault;
    int sizeMode = NSToolbarSizeModeDefault;
    bool visible = true;

    virtual std::shared_ptr<NSToolbarItem> Event_itemForItemIdentifier(const QString &identifier,
                                                                       bool willBeInserted);
    virtual QStringList &Event_toolbarAllowedItemIdentifiers();
    virtual QStringList &Event_toolbarDefaultItemIdentifiers();

  protected:
    // Re-creates the binding with an identifier, as a subclass's constructor does first.
    void initWithIdentifier(const QString &identifier) { m_identifier = identifier; }

  private:
    QString m_identifier;
    QStringList m_none;
};
