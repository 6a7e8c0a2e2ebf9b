// A folder walk of 10,000 files (100 folders of 100 photos) into the photo list, beside an
// in-process QDir walk of the same tree (the anchor) and `find`, in the same run. The walk pauses
// 0.1 s after every 100th item of a folder by design; the pauses are timed as they happen and
// left out of the walk's own time. What a pause still costs the code after it (cold caches) is
// shown by a second anchor: the QDir walk pausing at the same points. With strace installed, a child run of this program counts the
// system calls of one walk, less those of a walk of an empty folder, per file.
#include "bench/Anchored.h"
#include "mainwindow/Window1.h"
#include "photolist/FileTypes1.h"
#include "photolist/adding/Endings.h"
#include "photolist/adding/Watching.h"
#include "platform/framework/Resources.h"
#include "platform/framework/controls/ListBox.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace
{

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;
constexpr int kFiles = kFolders * kFilesPerFolder;

void makeTree(const QString &root)
{
    for (int f = 0; f < kFolders; ++f) {
        const QString folder = root + QStringLiteral("/roll%1").arg(f, 3, 10, QLatin1Char('0'));
        QDir().mkpath(folder);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            QFile file(folder + QStringLiteral("/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')));
            file.open(QIODevice::WriteOnly);
        }
    }
}

struct Tree {
    QTemporaryDir dir;
    Tree() { makeTree(dir.path()); }
};

Tree &tree()
{
    static Tree made;
    return made;
}

// The anchor: the same tree listed in-process by QDir in the same order, the photo names and
// paths collected, every folder entered.
void qdirWalk(const QString &folder, std::vector<std::pair<QString, QString>> &rows)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            qdirWalk(entry.filePath(), rows);
        } else if (photolist::isAcceptedName(entry.fileName(), true)) {
            rows.emplace_back(entry.fileName(), entry.filePath());
        }
    }
}

// The same anchor with the adder's pauses at the same points (after every 100th entry of a
// folder, when it is a photo), taken through the adder's own pause. A pause leaves the caches and
// the core cold for the code that runs after it; with the pauses on both sides, that cost is too.
void qdirPausingWalk(const QString &folder, std::vector<std::pair<QString, QString>> &rows)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    int count = 0;
    for (const QFileInfo &entry : entries) {
        count += 1;
        if (entry.isDir()) {
            qdirPausingWalk(entry.filePath(), rows);
        } else if (photolist::isAcceptedName(entry.fileName(), true)) {
            rows.emplace_back(entry.fileName(), entry.filePath());
            if (count % 100 == 0) {
                photolist::pause(0.1);
            }
        }
    }
}

double qdirPausingAnchorSeconds()
{
    std::vector<std::pair<QString, QString>> rows;
    rows.reserve(kFiles);
    const auto pausedBefore = photolist::pausedSoFar();
    QElapsedTimer timer;
    timer.start();
    qdirPausingWalk(tree().dir.path(), rows);
    const double seconds = timer.nsecsElapsed() / 1e9;
    benchmark::DoNotOptimize(rows.data());
    return seconds - std::chrono::duration<double>(photolist::pausedSoFar() - pausedBefore).count();
}

double qdirAnchorSeconds()
{
    std::vector<std::pair<QString, QString>> rows;
    rows.reserve(kFiles);
    QElapsedTimer timer;
    timer.start();
    qdirWalk(tree().dir.path(), rows);
    const double seconds = timer.nsecsElapsed() / 1e9;
    benchmark::DoNotOptimize(rows.data());
    return seconds;
}

void loadrecursive(benchmark::State &state)
{
    Window1 *window = Window1::instance();
    const FolderItem root(tree().dir.path());
    double own = 0;
    double anchor = 0;
    double pausingAnchor = 0;
    double paused = 0;
    for (auto _ : state) {
        window->clearlist();
        const auto pausedBefore = photolist::pausedSoFar();
        QElapsedTimer timer;
        timer.start();
        window->loadrecursive(root, true);
        const double seconds = timer.nsecsElapsed() / 1e9;
        const double pauses = std::chrono::duration<double>(photolist::pausedSoFar() - pausedBefore).count();
        state.SetIterationTime(std::max(0.0, seconds - pauses));
        own += seconds - pauses;
        paused += pauses;
        anchor += qdirAnchorSeconds();
        pausingAnchor += qdirPausingAnchorSeconds();
        if (window->PhotoList()->RowCount() != kFiles) {
            state.SkipWithError("the walk did not list every file");
        }
    }
    const double n = double(state.iterations());
    state.counters["files"] = kFiles;
    state.counters["own_ms"] = own / n * 1e3;
    state.counters["qdir_anchor_ms"] = anchor / n * 1e3;
    state.counters["ratio"] = own / anchor;
    state.counters["paused_s_per_walk"] = paused / n;
    anchored::figure("qdir walk", anchor / n * 1e3);
    anchored::figure("loadrecursive, pauses left out", own / n * 1e3, "qdir walk");
    anchored::figure("qdir walk pausing as the adder does, pauses left out", pausingAnchor / n * 1e3);
    anchored::figure("loadrecursive beside the pausing walk", own / n * 1e3,
                     "qdir walk pausing as the adder does, pauses left out");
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

// The calls that strace counted in a child run of this program walking one folder, by name.
std::map<std::string, long> countedCalls(const QString &strace, const QString &folder)
{
    QTemporaryDir scratch;
    const QString report = scratch.filePath("calls");
    QProcess child;
    child.start(strace,
                {"-f", "-c", "-o", report, QCoreApplication::applicationFilePath(), "--count-walk", folder});
    child.waitForFinished(300000);
    QFile file(report);
    std::map<std::string, long> calls;
    if (!file.open(QIODevice::ReadOnly)) {
        return calls;
    }
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // % time, seconds, usecs/call, calls, [errors,] name
        bool isNumber = false;
        if (fields.size() >= 5) {
            const long count = fields[3].toLong(&isNumber);
            if (isNumber) {
                calls[fields.last().toStdString()] = count;
            }
        }
    }
    return calls;
}

void syscalls(benchmark::State &state)
{
    const QString strace = QStandardPaths::findExecutable("strace");
    if (strace.isEmpty()) {
        state.SkipWithError("strace is not installed");
        return;
    }
    QTemporaryDir empty;
    std::map<std::string, long> walk;
    std::map<std::string, long> idle;
    for (auto _ : state) {
        walk = countedCalls(strace, tree().dir.path());
        idle = countedCalls(strace, empty.path());
    }
    if (walk.find("total") == walk.end() || idle.find("total") == idle.end()) {
        state.SkipWithError("strace gave no count");
        return;
    }
    state.counters["per_file"] = double(walk["total"] - idle["total"]) / kFiles;
    std::fprintf(stderr, "system calls per file of the walk:");
    for (const auto &[name, count] : walk) {
        const double perFile = double(count - idle[name]) / kFiles;
        if (name != "total" && perFile >= 0.05) {
            std::fprintf(stderr, " %s %.2f", name.c_str(), perFile);
        }
    }
    std::fprintf(stderr, "\n");
}

} // namespace

BENCHMARK(loadrecursive)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(find)->Unit(benchmark::kMillisecond);
BENCHMARK(syscalls)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    resources::setResourcesFolderOverride(QStringLiteral(ORVANE_TEST_BUNDLE) + "/Contents/Resources");
    FileTypes1::_Initialize();
    if (argc == 3 && std::strcmp(argv[1], "--count-walk") == 0) {
        // The child of the syscalls benchmark: one walk and nothing else.
        Window1::instance()->loadrecursive(FolderItem(QString::fromLocal8Bit(argv[2])), true);
        return 0;
    }
    return anchored::run(argc, argv);
}
