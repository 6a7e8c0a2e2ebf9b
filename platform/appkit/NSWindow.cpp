/*
 * Builds a Qt tool bar from a toolbar object's answers and applies other native-window settings to
 * a QMainWindow. setToolbar asks for the default identifiers, requests an item for each one that
 * is not a space, and turns it into a tool button whose click reaches the item's view. The bar
 * becomes a named child of the window, and NSWindow itself stores nothing but the window pointer.
 * Without a main window, changes are ignored and questions get empty answers.
 */
#include "platform/appkit/NSWindow.h"

#include "platform/appkit/Appearance.h"

#include <QMainWindow>
#include <QToolBar>
#include <QToolButton>

#include <vector>

namespace
{

// Set as the bar's object name and searched for by findView, so both must use this constant.
const char *const kViewName = "NSToolbarView";

// The Qt tool bar of one toolbar object; it owns a reference so that the object, its items and
// their views live as long as they are shown.
class ToolbarView : public QToolBar
{
  public:
    ToolbarView(std::shared_ptr<NSToolbar> toolbar, QWidget *parent)
        : QToolBar(parent), m_toolbar(std::move(toolbar))
    {
        setObjectName(kViewName);
    }
    const std::shared_ptr<NSToolbar> &toolbar() const { return m_toolbar; }
    // The toolbar keeps the items it shows, as AppKit's does.
    void keep(std::shared_ptr<NSToolbarItem> item) { m_items.push_back(std::move(item)); }

  private:
    std::shared_ptr<NSToolbar> m_toolbar;
    std::vector<std::shared_ptr<NSToolbarItem>> m_items;
};

ToolbarView *findView(QMainWindow *window)
{
    // ToolbarView declares no Q_OBJECT, so the type alone would match any QToolBar; the name is
    // what singles out this bar.
    return window ? window->findChild<ToolbarView *>(kViewName, Qt::FindDirectChildrenOnly) : nullptr;
}

QWidget *makeGap(QWidget *parent, bool flexible)
{
    auto *gap = new QWidget(parent);
    if (flexible) {
        gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    } else {
        gap->setFixedWidth(24);
    }
    return gap;
}

QToolButton *makeButton(const std::shared_ptr<NSToolbarItem> &item, int displayMode, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(item->itemIdentifier());
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setText(item->label);
    button->setToolTip(item->toolTip);
    if (item->image) {
        button->setIcon(item->image->icon(button->palette().color(QPalette::ButtonText)));
        if (!item->image->size().isEmpty()) {
            button->setIconSize(item->image->size().toSize());
        }
    }
    switch (displayMode) {
    case NSToolbar::NSToolbarDisplayModeIconOnly:
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        break;
    case NSToolbar::NSToolbarDisplayModeLabelOnly:
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        break;
    default:
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        break;
    }
    std::weak_ptr<NSButton> view = item->view; // the kept item owns it
    // The handler holds no strong reference, so a click after the view has gone does nothing.
    QObject::connect(button, &QToolButton::clicked, button, [view] {
        if (auto target = view.lock()) {
            target->performClick();
        }
    });
    return button;
}

} // namespace

NSWindow NSWindow::of(QWidget *widget)
{
    QWidget *top = widget ? widget->window() : nullptr;
    // A top-level widget that is not a QMainWindow gives a null window, which the methods below
    // tolerate.
    return NSWindow(qobject_cast<QMainWindow *>(top));
}

void NSWindow::setToolbar(const std::shared_ptr<NSToolbar> &toolbar)
{
    if (!m_window) {
        return;
    }
    if (ToolbarView *old = findView(m_window)) {
        m_window->removeToolBar(old);
        old->deleteLater();
    }
    if (!toolbar) {
        return;
    }
    auto *view = new ToolbarView(toolbar, m_window);
    view->setMovable(false);
    view->setFloatable(false);
    // No customisation: the tool bar offers no menu to hide or rearrange it.
    view->setContextMenuPolicy(Qt::PreventContextMenu);
    view->toggleViewAction()->setEnabled(toolbar->allowsUserCustomization);
    // Copied from the returned reference, so an item event that alters the toolbar's list cannot
    // disturb this loop.
    const QStringList identifiers = toolbar->Event_toolbarDefaultItemIdentifiers();
    for (const QString &identifier : identifiers) {
        if (identifier == NSToolbarSpaceItemIdentifier) {
            view->addWidget(makeGap(view, false));
            continue;
        }
        if (identifier == NSToolbarFlexibleSpaceItemIdentifier) {
            view->addWidget(makeGap(view, true));
            continue;
        }
        std::shared_ptr<NSToolbarItem> item = toolbar->Event_itemForItemIdentifier(identifier, true);
        // An identifier answered with null is left out, without a gap.
        if (item) {
            view->addWidget(makeButton(item, toolbar->displayMode, view));
            // Moved only after makeButton has read the item. This reference keeps the view alive,
            // since the button holds it weakly.
            view->keep(std::move(item));
        }
    }
    m_window->addToolBar(Qt::TopToolBarArea, view);
    view->setVisible(toolbar->visible);
}

std::shared_ptr<NSToolbar> NSWindow::toolbar() const
{
    ToolbarView *view = findView(m_window);
    return view ? view->toolbar() : nullptr;
}

QToolBar *NSWindow::toolbarView() const
{
    return findView(m_window);
}

void NSWindow::setToolbarVisible(bool visible)
{
    if (auto toolbar = this->toolbar()) {
        // Recorded on the toolbar object too, so passing the same object to setToolbar again
        // starts with this visibility.
        toolbar->visible = visible;
    }
    if (QToolBar *view = findView(m_window)) {
        view->setVisible(visible);
    }
}

void NSWindow::setBackgroundColor(const QColor &colour)
{
    QWidget *content = m_window ? m_window->centralWidget() : nullptr;
    if (!content) {
        return;
    }
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, colour);
    content->setPalette(palette);
    // Without automatic filling, a plain child widget would not paint its palette's window colour.
    content->setAutoFillBackground(true);
}

void NSWindow::setCloseOnlyTitleBar()
{
    if (m_window) {
        // CustomizeWindowHint turns off the default title-bar hints, leaving the ones listed. Qt
        // hides a visible window when its flags are set, so a window already on screen must be
        // shown again afterwards.
        m_window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                 Qt::WindowCloseButtonHint);
    }
}

int NSWindow::setTransparency(int value)
{
    return setWindowTransparency(m_window, value);
}

int NSWindow::transparency() const
{
    return windowTransparency(m_window);
}
