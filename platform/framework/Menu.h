#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

// A menu entry: a menu (holding further entries) or an item. Choosing an item asks the
// application for the handler bound to the item's name; the quit item, when no handler takes
// it, quits the application.
class MenuItem : public QObject
{
    Q_OBJECT
  public:
    enum class Kind { Menu, Item, ApplicationItem, QuitItem };

    MenuItem(const QString &name, Kind kind, QObject *parent = nullptr);
    ~MenuItem() override;

    const QString &Name() const { return m_name; }
    void setName(const QString &name);
    Kind kind() const { return m_kind; }

    QString Text() const { return m_text; }
    void setText(const QString &text);
    // Shortcuts are written the platform's way ("Cmd+Q"); Cmd stands for Ctrl here.
    QString Shortcut() const { return m_shortcut; }
    void setShortcut(const QString &shortcut);
    bool Visible() const { return m_visible; }
    void setVisible(bool on);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool on);
    bool AutoEnabled() const { return m_autoEnabled; }
    void setAutoEnabled(bool on) { m_autoEnabled = on; }

    // Menus only: their entries.
    void AddMenu(MenuItem *item); // takes ownership
    int Count() const { return int(m_items.size()); }
    MenuItem *Item(int index) const;
    // The entry of this name in this entry's whole tree (itself included), or none.
    MenuItem *find(const QString &name);

    // Runs the item as if the user had chosen it; true when a handler took it.
    bool Trigger();

    QAction *action() const { return m_action; }
    QMenu *menu() const { return m_menu.get(); }

  private:
    void updateAction();

    QString m_name;
    Kind m_kind;
    QString m_text;
    QString m_shortcut;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_autoEnabled = true;
    std::vector<MenuItem *> m_items; // children of this object
    std::unique_ptr<QMenu> m_menu;
    QPointer<QAction> m_action;
};

// The menu bar: its top-level menus. One menu bar can be installed in several windows; each
// window shows it in its own Qt menu bar.
class MenuBar : public QObject
{
    Q_OBJECT
  public:
    explicit MenuBar(QObject *parent = nullptr);
    ~MenuBar() override;

    void AddMenu(MenuItem *menu); // takes ownership
    int Count() const { return int(m_menus.size()); }
    MenuItem *Item(int index) const;
    // The entry of this name anywhere in the tree, or none.
    MenuItem *find(const QString &name) const;

    // Fills a Qt menu bar with the menus (done by the window that installs this menu bar).
    void fill(QMenuBar *bar) const;

  private:
    std::vector<MenuItem *> m_menus; // children of this object
};
