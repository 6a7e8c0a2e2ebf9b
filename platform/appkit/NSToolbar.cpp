/*
 * Answers for a toolbar that overrides nothing: no item, and one shared member list for both
 * identifier questions.
 */
#include "platform/appkit/NSToolbar.h"

std::shared_ptr<NSToolbarItem> NSToolbar::Event_itemForItemIdentifier(const QString &, bool)
{
    return nullptr;
}

QStringList &NSToolbar::Event_toolbarAllowedItemIdentifiers()
{
    return m_none;
}

QStringList &NSToolbar::Event_toolbarDefaultItemIdentifiers()
{
    return m_none;
}
