/*
 * Keeps one folder callback and one running total of pause time in function-local statics, so the
 * adders share them without passing anything along.
 */
#include "photolist/adding/Watching.h"

#include "platform/framework/Application.h"

namespace photolist {

namespace {

FolderWatcher &watcher()
{
    static FolderWatcher current;
    return current;
}

std::chrono::nanoseconds &paused()
{
    static std::chrono::nanoseconds total{0};
    return total;
}

} // namespace

void setFolderWatcher(FolderWatcher next)
{
    watcher() = std::move(next);
}

void folderEntered(const FolderItem &folder)
{
    if (watcher()) {
        watcher()(folder);
    }
}

void pause(double seconds)
{
    const auto start = std::chrono::steady_clock::now();
    // The cast drops fractions of a millisecond: 0.08 sleeps for 80, 0.0005 not at all.
    Application::SleepCurrentThread(int(seconds * 1000));
    paused() += std::chrono::steady_clock::now() - start;
}

std::chrono::nanoseconds pausedSoFar()
{
    return paused();
}

} // namespace photolist
