#pragma once

#include "platform/appkit/NSButton.h"
#include "platform/appkit/NSImage.h"
#include "platform/appkit/NSObject.h"

#include <QString>

#include <memory>

// One item of a toolbar: an identifier, its texts, the button that is its view, and its picture.
class NSToolbarItem : public NSObject
{
  public:
    explicit NSToolbarItem(const QString &identifier) : m_identifier(identifier) {}

    const QString &itemIdentifier() const { return m_identifier; }

    QString label;
    QString paletteLabel;
    QString toolTip;
    std::shared_ptr<NSButton> view;
    std::shared_ptr<NSImage> image;

  private:
    QString m_identifier;
};
