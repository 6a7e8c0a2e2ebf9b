#include "platform/framework/Application.h"

#include "platform/framework/EventDelivery.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace
{

QPointer<Application> &registered()
{
    static QPointer<Application> application;
    return application;
}

// Calls its function once, after the watched window's first paint has been carried out (the next
// turn of the event loop), or as soon as the window goes away or is hidden unpainted, or at the
// latest after a fallback time, whichever comes first.
class FirstPaintWatch : public QObject
{
  public:
    FirstPaintWatch(QWidget *window, std::function<void()> then, QObject *parent)
        : QObject(parent), m_window(window), m_then(std::move(then))
    {
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, [this] { fire(); });
        QTimer::singleShot(fallbackMs, this, [this] { fire(); });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window) {
            switch (event->type()) {
            case QEvent::Paint:
            case QEvent::Hide:
            case QEvent::Close:
                fire();
                break;
            default:
                break;
            }
        }
        return false;
    }

  private:
    static constexpr int fallbackMs = 1000;

    void fire()
    {
        if (m_fired) {
            return;
        }
        m_fired = true;
        if (m_window) {
            m_window->removeEventFilter(this);
        }
        // Past the paint that is being delivered now, so that it reaches the screen first.
        QTimer::singleShot(0, parent(), m_then);
        deleteLater();
    }

    QPointer<QWidget> m_window;
    std::function<void()> m_then;
    bool m_fired = false;
};

} // namespace

Application::Application()
{
    if (QCoreApplication *core = QCoreApplication::instance()) {
        connect(core, &QCoreApplication::aboutToQuit, this, [this] {
            if (!m_closed) {
                m_closed = true;
                events::deliver("the application's close", [this] { Event_Close(); });
            }
        });
    }
}

Application::~Application() = default;

Application *Application::instance()
{
    return registered().data();
}

void Application::Register()
{
    registered() = this;
}

void Application::AddMenuHandler(const QString &itemName, std::function<bool()> handler)
{
    m_menuHandlers.insert(itemName, std::move(handler));
}

bool Application::HandleMenu(const QString &itemName)
{
    const auto found = m_menuHandlers.constFind(itemName);
    if (found == m_menuHandlers.constEnd() || !found.value()) {
        return false;
    }
    // Copied, so that a handler that rebinds its own name runs to its end.
    const std::function<bool()> handler = found.value();
    return handler();
}

bool Application::AllowAutoQuit() const
{
    return QGuiApplication::quitOnLastWindowClosed();
}

void Application::setAllowAutoQuit(bool on)
{
    QGuiApplication::setQuitOnLastWindowClosed(on);
}

void Application::raiseOpen()
{
    if (!m_opened) {
        m_opened = true;
        events::deliver("the application's open", [this] { Event_Open(); });
    }
}

namespace
{

struct StartWork {
    bool done = false;
    std::vector<std::function<void()>> waiting;
};

StartWork &startWork()
{
    static StartWork work;
    return work;
}

void finishStart()
{
    StartWork &work = startWork();
    if (work.done) {
        return;
    }
    work.done = true;
    auto waiting = std::move(work.waiting);
    for (auto &task : waiting) {
        events::deliver("work after the start", task);
    }
}

} // namespace

void Application::afterStart(std::function<void()> work)
{
    if (startWork().done) {
        work();
    } else {
        startWork().waiting.push_back(std::move(work));
    }
}

int Application::Run()
{
    // The open event waits for the first window's first paint: what it does (the update check
    // waits on the network) must not hold up the window coming on screen.
    QWidget *shown = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            shown = window;
            break;
        }
    }
    const auto started = [this] {
        finishStart();
        raiseOpen();
    };
    if (shown) {
        new FirstPaintWatch(shown, started, this);
    } else {
        QTimer::singleShot(0, this, started);
    }
    return QCoreApplication::exec();
}

void Application::Quit()
{
    if (events::deliver("the application's close cancellation", [this] { return Event_CancelClose(); })) {
        return;
    }
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            window->close();
        }
    }
    QCoreApplication::quit();
}

void Application::DoEvents(int milliseconds)
{
    // A nested loop that a timer ends waits for events instead of spinning.
    const int wait = std::max(0, milliseconds);
    QEventLoop loop;
    QTimer::singleShot(wait, &loop, &QEventLoop::quit);
    if (loop.exec() >= 0) {
        return;
    }
    // Once the application has begun to quit (its last window closed, say), no event loop starts
    // any more; the events are handled here instead, so that a caller's wait still moves on and
    // sees its window close rather than spinning for ever.
    QObject waker;
    QTimer::singleShot(wait, &waker, [] {});
    const QDeadlineTimer deadline(wait);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    } while (!deadline.hasExpired());
}

void Application::SleepCurrentThread(int milliseconds)
{
    if (milliseconds > 0) {
        QThread::msleep(static_cast<unsigned long>(milliseconds));
    }
}

FolderItem Application::ExecutableFile()
{
    return FolderItem(QStringLiteral("/proc/self/exe"));
}
