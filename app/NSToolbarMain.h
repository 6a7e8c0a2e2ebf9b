#pragma once

#include "platform/appkit/NSButton.h"
#include "platform/appkit/NSSegmentedControl.h"
#include "platform/appkit/NSToolbar.h"

#include <QStringList>

#include <memory>
#include <vector>

// The main window's toolbar: Load Files, Load Folders, a fixed space, Clear List, a flexible
// space and the solidarity button, shown with icon and label and not customisable.
class NSToolbarMain : public NSToolbar
{
  public:
    QStringList AllowEdit;
    QStringList ItemIdentifiers;
    // Every item the factory made, each followed by its button, so they live with the toolbar.
    std::vector<std::shared_ptr<NSObject>> myItems;
    std::shared_ptr<NSSegmentedControl> BtEditor;

    std::shared_ptr<NSToolbarItem> Event_itemForItemIdentifier(const QString &identifier,
                                                               bool willBeInserted) override;
    QStringList &Event_toolbarAllowedItemIdentifiers() override;
    QStringList &Event_toolbarDefaultItemIdentifiers() override;
    void Constructor();
    void BtEditorAddEnabled(bool value);
    void doflags();
};

class NSToolbarLoadFiles : public NSButton
{
  public:
    void Constructor();
    void Event_Action() override;
};

class NSToolbarLoadFolders : public NSButton
{
  public:
    void Constructor();
    void Event_Action() override;
};

class NSToolbarClearList : public NSButton
{
  public:
    void Constructor();
    void Event_Action() override;
};

class NSToolbarUkraine : public NSButton
{
  public:
    void Constructor();
    void Event_Action() override;
};

// The solidarity page that the last button opens.
QString standwithukraineurl();
