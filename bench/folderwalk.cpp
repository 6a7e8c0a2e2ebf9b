// A folder walk of 10,000 files (100 folders of 100 photos) into the photo list, beside `find`
// listing the same tree in the same run. The walk pauses 0.1 s after every 100th item of a folder
// by design; those pauses are counted and reported apart, and left out of the measured time.
#include "mainwindow/Window1.h"
#include "photolist/FileTypes1.h"
#include "platform/framework/Resources.h"
#include "platform/framework/controls/Label.h"
#include "platform/framework/controls/ListBox.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;
constexpr double kPauseSeconds = 0.1;

struct Tree
{
    QTemporaryDir dir;
    Tree()
    {
        for (int f = 0; f < kFolders; ++f) {
            const QString folder = dir.filePath(QStringLiteral("roll%1").arg(f, 3, 10, QLatin1Char('0')));
            QDir().mkpath(folder);
            for (int i = 0; i < kFilesPerFolder; ++i) {
                QFile file(folder + QStringLiteral("/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')));
                file.open(QIODevice::WriteOnly);
            }
        }
    }
};

Tree &tree()
{
    static Tree made;
    return made;
}

void loadrecursive(benchmark::State &state)
{
    Window1 *window = Window1::instance();
    int pauses = 0;
    QString last;
    // Each refresh of the count is followed by one fixed pause.
    QObject::connect(window->PhotoList()->view()->model(), &QAbstractItemModel::rowsInserted, [&] {
        const QString now = window->numberofphotos()->Text();
        if (now != last) {
            last = now;
            ++pauses;
        }
    });
    const FolderItem root(tree().dir.path());
    int totalPauses = 0;
    for (auto _ : state) {
        window->clearlist();
        last = window->numberofphotos()->Text();
        pauses = 0;
        QElapsedTimer timer;
        timer.start();
        window->loadrecursive(root, true);
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (window->numberofphotos()->Text() != last) {
            ++pauses; // the refresh after the very last row
        }
        state.SetIterationTime(std::max(0.0, seconds - pauses * kPauseSeconds));
        totalPauses += pauses;
        if (window->PhotoList()->RowCount() != kFolders * kFilesPerFolder) {
            state.SkipWithError("the walk did not list every file");
        }
    }
    state.counters["files"] = kFolders * kFilesPerFolder;
    state.counters["pauses_per_walk"] = double(totalPauses) / double(state.iterations());
    state.counters["pause_s_per_walk"] = double(totalPauses) * kPauseSeconds / double(state.iterations());
    window->clearlist();
}

void find(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess process;
        process.start("find", {tree().dir.path(), "-type", "f"});
        process.waitForFinished(60000);
        benchmark::DoNotOptimize(process.readAllStandardOutput().size());
    }
}

} // namespace

BENCHMARK(loadrecursive)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(find)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    resources::setResourcesFolderOverride(QStringLiteral(ORVANE_TEST_BUNDLE) + "/Contents/Resources");
    FileTypes1::_Initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
