#include "platform/framework/Window.h"

#include "platform/framework/EventDelivery.h"
#include "platform/framework/Menu.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace
{

std::vector<Window *> &registry()
{
    static std::vector<Window *> windows;
    return windows;
}

// The one-dimensional rule of the edge locks: both locked, the span follows both parent edges;
// only the far edge locked, it moves with that edge; otherwise it keeps its distance to the near edge.
void follow(int designedStart, int designedLength, int parentDesignedStart, int parentDesignedEnd,
            int parentStart, int parentEnd, bool nearLock, bool farLock, int &start, int &length)
{
    const int nearShift = parentStart - parentDesignedStart;
    const int farShift = parentEnd - parentDesignedEnd;
    if (nearLock && farLock) {
        start = designedStart + nearShift;
        length = std::max(0, designedLength + farShift - nearShift);
    } else if (farLock) {
        start = designedStart + farShift;
        length = designedLength;
    } else {
        start = designedStart + nearShift;
        length = designedLength;
    }
}

} // namespace

Window::Window() : m_window(std::make_unique<QMainWindow>())
{
    registry().push_back(this);
    m_window->setObjectName(QStringLiteral("window"));
    m_content = new QWidget(m_window.get());
    m_content->setObjectName(QStringLiteral("content"));
    m_window->setCentralWidget(m_content);
    m_window->installEventFilter(this);
    m_content->installEventFilter(this);
}

Window::~Window()
{
    auto &windows = registry();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
    if (m_window) {
        m_window->removeEventFilter(this);
        m_content->removeEventFilter(this);
    }
    // The controls' widgets go with the Qt window; the controls themselves are this object's children.
}

std::vector<Window *> Window::liveWindows()
{
    return registry();
}

QMainWindow *Window::qtWindow() const
{
    return m_window.get();
}

QWidget *Window::contentWidget() const
{
    return m_content;
}

QString Window::Title() const
{
    return m_window->windowTitle();
}

void Window::setTitle(const QString &title)
{
    m_window->setWindowTitle(title);
}

int Window::Width() const
{
    return m_content->width();
}

int Window::Height() const
{
    return m_content->height();
}

void Window::setSize(int width, int height)
{
    if (m_controls.empty()) {
        m_designedSize = QSize(width, height);
    }
    // The frame around the content is what the menu bar and the toolbar need.
    const int extraWidth = std::max(0, m_window->width() - m_content->width());
    const int extraHeight =
        m_window->isVisible()
            ? std::max(0, m_window->height() - m_content->height())
            : std::max(0, m_window->minimumSizeHint().height() - m_content->minimumHeight());
    m_content->resize(width, height);
    m_window->resize(m_window->isVisible() ? width + extraWidth : width, height + extraHeight);
    if (!m_window->isVisible()) {
        relayout();
    }
}

void Window::setWidth(int width)
{
    setSize(width, Height());
}

void Window::setHeight(int height)
{
    setSize(Width(), height);
}

void Window::setMinimumSize(int width, int height)
{
    m_content->setMinimumSize(width, height);
}

void Window::setMaximumSize(int width, int height)
{
    m_content->setMaximumSize(width, height);
}

QSize Window::minimumSize() const
{
    return m_content->minimumSize();
}

void Window::setResizable(bool on)
{
    if (!on) {
        // The window itself keeps its size, not only its content: its minimum and maximum are
        // its size, so the window manager offers no resizing, maximising or full screen, and no
        // empty margin can appear around the content.
        m_content->setFixedSize(m_content->size());
        m_window->layout()->setSizeConstraint(QLayout::SetFixedSize);
        m_window->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        m_window->setWindowFlag(Qt::WindowFullscreenButtonHint, false);
    }
}

void Window::setFullScreen(bool on)
{
    if (on) {
        m_window->showFullScreen();
    } else if (m_window->isFullScreen()) {
        m_window->showNormal();
    }
}

bool Window::Visible() const
{
    return m_built ? m_window->isVisible() : m_visibleWhenBuilt;
}

void Window::setVisible(bool on)
{
    if (!m_built) {
        m_visibleWhenBuilt = on;
        return;
    }
    on ? Show() : Hide();
}

void Window::setMenuBar(MenuBar *bar)
{
    m_menuBar = bar;
    if (bar) {
        bar->fill(m_window->menuBar());
    } else {
        m_window->menuBar()->clear();
    }
}

void Window::AddControl(Control *control)
{
    if (!control) {
        return;
    }
    control->setParent(this);
    QWidget *widget = control->widget();
    widget->setParent(m_content);
    widget->setVisible(control->visible());
    widget->raise();
    m_controls.emplace_back(control);
    m_byName.insert(control->name(), control);
}

Control *Window::FindControl(const QString &name) const
{
    return m_byName.value(name).data();
}

void Window::Show()
{
    if (m_centred && !m_placed) {
        m_placed = true;
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(0, 0), m_window->size());
            frame.moveCenter(screen->availableGeometry().center());
            m_window->move(frame.topLeft());
        }
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void Window::Hide()
{
    m_window->hide();
}

void Window::Close()
{
    m_window->close();
}

void Window::Refresh(bool immediately)
{
    if (immediately) {
        m_window->repaint();
    } else {
        m_window->update();
    }
}

void Window::UpdateNow()
{
    m_window->repaint();
}

void Window::relayout()
{
    const QRect windowDesigned(QPoint(0, 0), m_designedSize.isValid() ? m_designedSize : m_content->size());
    const QRect windowNow(QPoint(0, 0), m_content->size());
    for (const QPointer<Control> &control : m_controls) {
        if (!control || control->designedRect.isNull()) {
            continue;
        }
        const QRect parentDesigned =
            control->parentControl ? control->parentControl->designedRect : windowDesigned;
        const QRect parentNow = control->parentControl ? control->parentControl->rect() : windowNow;
        const QRect &designed = control->designedRect;
        int left = 0, width = 0, top = 0, height = 0;
        follow(designed.left(), designed.width(), parentDesigned.left(),
               parentDesigned.left() + parentDesigned.width(), parentNow.left(),
               parentNow.left() + parentNow.width(), control->locks.left, control->locks.right, left, width);
        follow(designed.top(), designed.height(), parentDesigned.top(),
               parentDesigned.top() + parentDesigned.height(), parentNow.top(),
               parentNow.top() + parentNow.height(), control->locks.top, control->locks.bottom, top, height);
        control->widget()->setGeometry(left, top, width, height);
    }
}

void Window::build()
{
    Layout();
    CreateControls();
    relayout();
    for (const QPointer<Control> &control : m_controls) {
        if (control) {
            Control::raise(control->Open);
        }
    }
    // An error in the open event is reported; the window still comes up, as built so far.
    events::deliver("the window's open", [this] { Event_Open(); });
    m_built = true;
    if (m_visibleWhenBuilt) {
        Show();
    }
}

bool Window::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::Resize) {
        relayout();
        if (m_built) {
            events::deliver("the window's resize", [this] { Event_Resized(); });
        }
    } else if (watched == m_window.get()) {
        if (event->type() == QEvent::WindowActivate && m_built) {
            events::deliver("the window's activation", [this] { Event_Activate(); });
        } else if (event->type() == QEvent::Close) {
            // Closing ends the window object once the close has been carried out. A handler of
            // this window may be waiting in a nested event loop (DoEvents, a modal dialog) right
            // now: the object goes once no handler runs any more, so that none resumes on it.
            QTimer::singleShot(0, this, [this] {
                if (m_window && !m_window->isVisible()) {
                    m_closing = true;
                    events::whenNoHandlerRuns(this, [this] { deleteLater(); });
                }
            });
        }
    }
    return QObject::eventFilter(watched, event);
}
