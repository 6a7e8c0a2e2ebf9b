// Start-up to the first complete paint of the main window, beside a minimal Qt Widgets window built
// the same way (a main window with a menu bar, a toolbar and labelled controls), each started as a
// fresh process so that the runtime's own start is counted too.
//
// The time measured is that to the end of the first complete paint of the window: the whole window,
// toolbar and every control, painted once. A run goes on until nothing has been painted for a
// settle time, and the time to the last paint of the start (a rebuilt toolbar on activation, for
// example) is shown beside it, with the number of times the window was painted on the way.
#include "app/startup.h"
#include "bench/Anchored.h"
#include "platform/framework/Resources.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QToolBar>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

constexpr int settleMs = 400;

long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Watches the paints of top-level windows; when they have been quiet for the settle time, prints
// the time of the last one and the number of window paints, and ends the process.
class PaintWatch : public QObject
{
  public:
    PaintWatch()
    {
        m_quiet.setSingleShot(true);
        m_quiet.setInterval(settleMs);
        connect(&m_quiet, &QTimer::timeout, this, [this] {
            std::printf("%lld %lld %d\n", m_firstPaintNs, m_lastPaintNs, m_windowPaints);
            std::fflush(stdout);
            std::_Exit(0);
        });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow()) {
                ++m_windowPaints;
            }
            // The end of this paint is after the filter returns; the next event loop turn is the
            // first moment at which it is certainly on screen.
            QTimer::singleShot(0, this, [this] {
                m_lastPaintNs = monotonicNs();
                if (m_firstPaintNs == 0) {
                    m_firstPaintNs = m_lastPaintNs;
                }
                m_quiet.start();
            });
        }
        return false;
    }

  private:
    QTimer m_quiet;
    long long m_firstPaintNs = 0;
    long long m_lastPaintNs = 0;
    int m_windowPaints = 0;
};

int runOrvane(int argc, char **argv)
{
    // The child reads the built bundle's resources, as the program does from inside the bundle.
    resources::setResourcesFolderOverride(QStringLiteral(ORVANE_TEST_BUNDLE "/Contents/Resources"));
    startup::prepareRuntime();
    QApplication runtime(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    PaintWatch watch;
    runtime.installEventFilter(&watch);
    return startup::_Main();
}

int runMinimal(int argc, char **argv)
{
    QApplication runtime(argc, argv);
    PaintWatch watch;
    runtime.installEventFilter(&watch);
    QMainWindow window;
    QMenu *file = window.menuBar()->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("Load Files"));
    window.menuBar()->addMenu(QStringLiteral("Help"))->addAction(QStringLiteral("About"));
    QToolBar *toolbar = window.addToolBar(QStringLiteral("toolbar"));
    for (const char *name : {"Load Files", "Load Folders", "Clear List", "Web"}) {
        toolbar->addAction(QString::fromLatin1(name));
    }
    auto *content = new QWidget(&window);
    window.setCentralWidget(content);
    for (int i = 0; i < 37; ++i) {
        auto *label = new QLabel(QStringLiteral("Control %1").arg(i), content);
        label->setGeometry(10 + (i % 4) * 290, 10 + (i / 4) * 60, 280, 50);
    }
    window.resize(1200, 648);
    window.show();
    return QApplication::exec();
}

struct Result {
    double firstMs = 0;
    double ms = 0;
    int paints = 0;
};

// Starts this program again in the given mode and reads what it printed.
bool runChild(const char *mode, Result &result)
{
    int out[2];
    if (pipe(out) != 0) {
        return false;
    }
    const long long started = monotonicNs();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl("/proc/self/exe", "bench_startup", "--child", mode, static_cast<char *>(nullptr));
        std::_Exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long firstPaint = 0;
    long long lastPaint = 0;
    if (std::sscanf(text.c_str(), "%lld %lld %d", &firstPaint, &lastPaint, &result.paints) != 3 ||
        firstPaint <= started) {
        return false;
    }
    result.firstMs = static_cast<double>(firstPaint - started) / 1e6;
    result.ms = static_cast<double>(lastPaint - started) / 1e6;
    return true;
}

void measure(benchmark::State &state, const char *mode)
{
    double total = 0;
    double totalFirst = 0;
    int paints = 0;
    for (auto _ : state) {
        Result result;
        if (!runChild(mode, result)) {
            state.SkipWithError("the child did not report its paint");
            return;
        }
        state.SetIterationTime(result.firstMs / 1000.0);
        total += result.ms;
        totalFirst += result.firstMs;
        paints = result.paints;
    }
    const double runs = static_cast<double>(state.iterations());
    // The ratio the goal is stated in, the first complete paint, and the same for the settled start.
    const bool anchor = std::strcmp(mode, "minimal") == 0;
    anchored::figure(std::string("first complete paint/") + mode, totalFirst / runs,
                     anchor ? "" : "first complete paint/minimal");
    anchored::figure(std::string("settled start/") + mode, total / runs,
                     anchor ? "" : "settled start/minimal");
    state.counters["ms_to_first_paint"] = totalFirst / runs;
    state.counters["ms_to_settled_paint"] = total / runs;
    state.counters["window_paints"] = paints;
}

void BM_StartupMinimalWindow(benchmark::State &state)
{
    measure(state, "minimal");
}

void BM_StartupOrvane(benchmark::State &state)
{
    measure(state, "orvane");
}

BENCHMARK(BM_StartupMinimalWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_StartupOrvane)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
        // Each child is a fresh start: no shared state with the parent beyond the environment.
        if (std::strcmp(argv[2], "orvane") == 0) {
            return runOrvane(1, argv);
        }
        return runMinimal(1, argv);
    }
    setenv("QT_QPA_PLATFORM", std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen",
           1);
    return anchored::run(argc, argv);
}
