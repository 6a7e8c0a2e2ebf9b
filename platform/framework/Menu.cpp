/*
 * Builds menu entries over Qt actions and sends a chosen one to the application by name. A choice
 * in Qt's menus and a direct call both go through Trigger(), which offers the name to the
 * application first and quits only for a quit item that nobody took. Entries form a tree owned
 * through QObject parents, while the vectors hold plain pointers in the order of adding.
 */
#include "platform/framework/Menu.h"

#include "platform/framework/Application.h"
#include "platform/framework/EventDelivery.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

MenuItem::MenuItem(const QString &name, Kind kind, QObject *parent)
    : QObject(parent), m_name(name), m_kind(kind)
{
    setObjectName(name);
    if (kind == Kind::Menu) {
        m_menu = std::make_unique<QMenu>();
        m_menu->setObjectName(name);
        // This action belongs to the QMenu, whereas an item's action below is a child of this
        // object.
        m_action = m_menu->menuAction();
    } else {
        m_action = new QAction(this);
        m_action->setObjectName(name);
        if (kind == Kind::QuitItem) {
            m_action->setMenuRole(QAction::QuitRole);
        } else if (kind == Kind::ApplicationItem) {
            m_action->setMenuRole(QAction::ApplicationSpecificRole);
        } else {
            // Qt's default role guesses from the text, so on macOS an item could be moved to the
            // application menu because of its wording; NoRole prevents that.
            m_action->setMenuRole(QAction::NoRole);
        }
        connect(m_action, &QAction::triggered, this, [this] { Trigger(); });
    }
}

MenuItem::~MenuItem() = default;

void MenuItem::setName(const QString &name)
{
    // Takes effect from the next find() or Trigger(), since both read m_name when called.
    m_name = name;
    setObjectName(name);
}

void MenuItem::setText(const QString &text)
{
    m_text = text;
    updateAction();
}

void MenuItem::setShortcut(const QString &shortcut)
{
    m_shortcut = shortcut;
    updateAction();
}

void MenuItem::setVisible(bool on)
{
    m_visible = on;
    updateAction();
}

void MenuItem::setEnabled(bool on)
{
    m_enabled = on;
    updateAction();
}

void MenuItem::updateAction()
{
    if (!m_action) {
        return;
    }
    m_action->setText(m_text);
    QString keys = m_shortcut;
    // Only the copy changes: "Cmd+Shift+S" reaches Qt as "Ctrl+Shift+S", while Shortcut() still
    // returns the text as it was set.
    keys.replace(QStringLiteral("Cmd+"), QStringLiteral("Ctrl+"), Qt::CaseInsensitive);
    m_action->setShortcut(QKeySequence(keys));
    m_action->setVisible(m_visible);
    m_action->setEnabled(m_enabled);
    if (m_menu) {
        m_menu->setTitle(m_text);
    }
}

void MenuItem::AddMenu(MenuItem *item)
{
    // When this entry is not a menu the item is left untouched, and its ownership does not pass.
    if (!item || !m_menu) {
        return;
    }
    item->setParent(this);
    m_items.push_back(item);
    m_menu->addAction(item->action());
}

MenuItem *MenuItem::Item(int index) const
{
    return index >= 0 && index < Count() ? m_items[std::size_t(index)] : nullptr;
}

MenuItem *MenuItem::find(const QString &name)
{
    if (m_name == name) {
        return this;
    }
    // Searches depth first in the order of adding, so of two entries with the same name the
    // earlier one is found.
    for (MenuItem *item : m_items) {
        if (MenuItem *found = item->find(name)) {
            return found;
        }
    }
    return nullptr;
}

bool MenuItem::Trigger()
{
    // Qt does not fire a disabled action, but a direct call gets here without that check.
    if (m_kind == Kind::Menu || !m_enabled) {
        return false;
    }
    Application *app = Application::instance();
    // A true result ends here, so a handler that takes the quit item replaces quitting.
    if (app && events::deliver("a menu item", [app, this] { return app->HandleMenu(m_name); })) {
        return true;
    }
    if (m_kind == Kind::QuitItem) {
        if (Application *app = Application::instance()) {
            app->Quit();
        } else {
            // With no Application object the Qt event loop is asked to end instead.
            QCoreApplication::quit();
        }
        return true;
    }
    return false;
}

MenuBar::MenuBar(QObject *parent) : QObject(parent) {}

MenuBar::~MenuBar() = default;

void MenuBar::AddMenu(MenuItem *menu)
{
    if (!menu) {
        return;
    }
    menu->setParent(this);
    m_menus.push_back(menu);
}

MenuItem *MenuBar::Item(int index) const
{
    return index >= 0 && index < Count() ? m_menus[std::size_t(index)] : nullptr;
}

MenuItem *MenuBar::find(const QString &name) const
{
    for (MenuItem *menu : m_menus) {
        if (MenuItem *found = menu->find(name)) {
            return found;
        }
    }
    return nullptr;
}

void MenuBar::fill(QMenuBar *bar) const
{
    // Emptied first, so that filling again does not double the menus. The bar does not take
    // ownership of what is added, so the same menus can stand in several bars.
    bar->clear();
    for (MenuItem *menu : m_menus) {
        if (menu->menu()) {
            bar->addMenu(menu->menu());
        } else {
            bar->addAction(menu->action());
        }
    }
}
