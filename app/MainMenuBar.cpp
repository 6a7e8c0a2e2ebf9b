/*
 * Builds the menu bar from two tables, first the top-level menus and then the items, each attached
 * to the menu its row names. The constructor does the filling, so the bar that instance returns is
 * already complete. FileCheckforUpdates searches the bar installed in the application rather than
 * asking the singleton.
 */
#include "app/MainMenuBar.h"

#include "platform/appkit/StepTrace.h"
#include "platform/framework/Application.h"

#include <QCoreApplication>
#include <QPointer>

MainMenuBar *MainMenuBar::instance()
{
    // Built once and owned by the process's application object, so it lives until the end.
    static QPointer<MainMenuBar> bar;
    // QPointer turns null when the parent deletes the bar, so the static never dangles. The Qt
    // application object must exist by now, or the bar would have no owner.
    if (!bar) {
        bar = new MainMenuBar();
        bar->setParent(QCoreApplication::instance());
    }
    return bar;
}

MainMenuBar::MainMenuBar()
{
    Untitled0();
}

void MainMenuBar::Untitled0()
{
    steptrace::step(QStringLiteral("MainMenuBar.Untitled0"));
    struct Entry {
        const char *menu;
        const char *name;
        MenuItem::Kind kind;
        const char *text;
        const char *shortcut;
    };
    // Top-level menus have no parent, hence the null first field, which is not read for them.
    const Entry menus[] = {{nullptr, "FileMenu", MenuItem::Kind::Menu, "&File", ""},
                           {nullptr, "HelpMenu", MenuItem::Kind::Menu, "&Help", ""}};
    const Entry items[] = {
        {"FileMenu", "nLoadFiles", MenuItem::Kind::Item, "Load Files", ""},
        {"FileMenu", "mLoadFolders", MenuItem::Kind::Item, "Load Folders", ""},
        {"FileMenu", "mClearList", MenuItem::Kind::Item, "Clear List", ""},
        {"FileMenu", "FileQuit", MenuItem::Kind::QuitItem, "&Quit", "Cmd+Q"},
        {"HelpMenu", "FileCheckforUpdates", MenuItem::Kind::ApplicationItem, "Check for Updates", ""},
        {"HelpMenu", "AboutOrvane", MenuItem::Kind::ApplicationItem, "About Orvane", ""},
    };
    // The name is the key that start-up binds handlers to: "mClearList" here must match
    // "mClearList" in its handler table.
    auto make = [](const Entry &entry) {
        auto *item = new MenuItem(QString::fromLatin1(entry.name), entry.kind);
        item->setAutoEnabled(true);
        item->setText(QString::fromUtf8(entry.text));
        item->setVisible(true);
        item->setShortcut(QString::fromLatin1(entry.shortcut));
        return item;
    };
    for (const Entry &entry : menus) {
        AddMenu(make(entry));
    }
    // The menus must be in place first, because find looks them up by name. An item whose menu is
    // not found is skipped before it is created, so nothing is left without an owner.
    for (const Entry &entry : items) {
        if (MenuItem *menu = find(QString::fromLatin1(entry.menu))) {
            menu->AddMenu(make(entry));
        }
    }
}

// Gives null without an application, a bar or the item, so callers must test the result.
MenuItem *FileCheckforUpdates()
{
    Application *app = Application::instance();
    MenuBar *bar = app ? app->MenuBar() : nullptr;
    return bar ? bar->find(QStringLiteral("FileCheckforUpdates")) : nullptr;
}
