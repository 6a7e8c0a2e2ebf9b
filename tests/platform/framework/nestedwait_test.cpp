// A handler that waits in DoEvents keeps getting its events, and can tell when its window goes,
// also once the application has begun to quit.
#include "platform/framework/Application.h"
#include "platform/framework/Window.h"
#include "platform/framework/WindowGuard.h"
#include "platform/framework/controls/PushButton.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace
{

class PlainWindow : public Window
{
  public:
    PlainWindow() { build(); }

  protected:
    void Layout() override { setSize(200, 100); }
};

class LoopApplication : public Application
{
  public:
    std::function<void()> onOpen;

  protected:
    void Event_Open() override { onOpen(); }
};

TEST(NestedWait, DoEventsGoesOnHandlingEventsWhileTheApplicationQuits)
{
    LoopApplication app;
    app.Register();
    auto *window = new PlainWindow; // closing it ends it
    const WindowGuard guard(window);
    bool arrived = false;
    bool sawTheWindowGo = false;
    int passes = 0;
    app.onOpen = [&] {
        // The handler's wait, as Share waits for its map picture; quitting begins during it.
        QTimer::singleShot(0, &app, [&] {
            QTimer::singleShot(0, &app, [&] { app.Quit(); });
            QTimer::singleShot(100, &app, [&] { arrived = true; });
            // Bounded, so that a wait that no longer handles events fails instead of hanging.
            while (!arrived && passes < 100000) {
                Application::DoEvents(10);
                ++passes;
                sawTheWindowGo = sawTheWindowGo || !guard.stillOpen();
            }
        });
    };
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(arrived) << passes << " passes without the event";
    EXPECT_TRUE(sawTheWindowGo);
    EXPECT_LT(passes, 1000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(NestedWait, AGuardSeesItsWindowCloseAndGo)
{
    auto *window = new PlainWindow;
    const WindowGuard guard(window);
    EXPECT_TRUE(guard.stillOpen());
    window->Hide();
    EXPECT_TRUE(guard.stillOpen()) << "hiding a window keeps it";
    window->Show();
    window->Close();
    for (int pass = 0; pass < 100 && guard.stillOpen(); ++pass) {
        Application::DoEvents(10);
    }
    EXPECT_FALSE(guard.stillOpen());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard.stillOpen());
}

// A window closed while one of its handlers waits stays until that handler has returned, closing;
// then it goes.
TEST(NestedWait, AWindowClosedUnderAWaitingHandlerGoesWhenTheHandlerReturns)
{
    struct ButtonWindow : Window {
        ButtonWindow() { build(); }
        PushButton *button = nullptr;
        void Layout() override { setSize(200, 100); }
        void CreateControls() override
        {
            button = new PushButton(QStringLiteral("button"));
            AddControl(button);
            button->setDesignedGeometry(10, 10, 80, 22, {});
        }
    };
    auto *window = new ButtonWindow;
    const QPointer<ButtonWindow> alive(window);
    bool closingSeen = false;
    bool presentThroughout = true;
    window->button->Action = [&] {
        window->Close();
        for (int pass = 0; pass < 100 && !closingSeen; ++pass) {
            Application::DoEvents(10);
            presentThroughout = presentThroughout && alive;
            closingSeen = alive && alive->closing();
        }
        // Still safe to use: the window and its controls stay while this handler runs.
        Application::DoEvents(20);
        presentThroughout = presentThroughout && alive && alive->button->Caption().isEmpty();
    };
    window->button->Push();
    EXPECT_TRUE(closingSeen);
    EXPECT_TRUE(presentThroughout);
    for (int pass = 0; pass < 100 && alive; ++pass) {
        Application::DoEvents(10);
    }
    EXPECT_TRUE(alive.isNull()) << "the window goes once the handler has returned";
}

} // namespace
