#include "platform/framework/Shell.h"

#include "platform/framework/Errors.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <mutex>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

std::mutex observerMutex;
Shell::Observer &observer()
{
    static Shell::Observer theObserver;
    return theObserver;
}

void notify(const QString &commandLine, Shell::Mode mode)
{
    Shell::Observer current;
    {
        std::lock_guard lock(observerMutex);
        current = observer();
    }
    if (current) {
        current(commandLine, mode);
    }
}

// Whether a process of the group still runs (zombies waiting for their new parent do not count).
bool groupRuns(pid_t group)
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        entry.toInt(&isPid);
        if (!isPid) {
            continue;
        }
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // pid (comm) state ppid pgrp ...; the name may hold blanks and parentheses.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[2].toLongLong() == group && fields[0] != "Z" && fields[0] != "X") {
            return true;
        }
    }
    return false;
}

// SIGKILL takes effect when each process next runs; waiting for that means nothing of a killed
// run can still write once execute() has returned (a converter's output over a user's file, say).
void waitForGroupToEnd(pid_t group, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (groupRuns(group) && !deadline.hasExpired()) {
        QThread::msleep(5);
    }
}

std::atomic<int> theDefaultTimeLimit{Shell::kDefaultTimeLimitMs};

} // namespace

int Shell::defaultTimeLimit()
{
    return theDefaultTimeLimit.load();
}

int Shell::setDefaultTimeLimit(int milliseconds)
{
    return theDefaultTimeLimit.exchange(milliseconds);
}

Shell::Observer Shell::setObserver(Observer newObserver)
{
    std::lock_guard lock(observerMutex);
    Observer previous = std::move(observer());
    observer() = std::move(newObserver);
    return previous;
}

namespace
{

// Starts the command line through a shell that puts it in the background and ends at once, so the
// program runs on as nobody's child: it reads no input of ours and writes to no terminal of ours.
// posix_spawn does not copy the address space the way a fork does, which matters for a large
// program starting one at window open.
void startDetached(const QString &commandLine)
{
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own: no signal meant for our terminal or our process group reaches it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // On lines of their own, so that nothing at the end of the command line (a comment) swallows them.
    const QByteArray background = ("(\n" + commandLine + "\n) &").toLocal8Bit();
    char shell[] = "/bin/sh";
    char dashC[] = "-c";
    char *arguments[] = {shell, dashC, const_cast<char *>(background.constData()), nullptr};
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, shell, &files, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (failed != 0) {
        throw IOException("The shell could not be started");
    }
    // The shell ends as soon as it has put the command line in the background.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

void Shell::execute(const QString &commandLine)
{
    notify(commandLine, m_mode);
    m_result.clear();
    m_exitCode = 0;
    m_timedOut = false;

    if (m_mode == Mode::NotWaitedFor) {
        startDetached(commandLine);
        return;
    }

    QProcess process;
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments({QStringLiteral("-c"), commandLine});
    // The child never reads our standard input.
    process.setStandardInputFile(QProcess::nullDevice());

    process.setProcessChannelMode(QProcess::MergedChannels);
    // The shell leads a session of its own, so that everything it starts (the program of the
    // command line and whatever that forks) can be killed together when the run takes too long.
    process.setChildProcessModifier([] { ::setsid(); });
    process.start();
    if (!process.waitForStarted(-1)) {
        throw IOException("The shell could not be started: " + process.errorString().toStdString());
    }
    if (!process.waitForFinished(m_timeLimitMs > 0 ? m_timeLimitMs : -1) &&
        process.state() != QProcess::NotRunning) {
        // The shell is not reaped yet, so its process group still exists and cannot be another's.
        const qint64 leader = process.processId();
        if (leader > 0) {
            ::kill(-pid_t(leader), SIGKILL);
        }
        process.kill();
        process.waitForFinished(-1);
        if (leader > 0) {
            waitForGroupToEnd(pid_t(leader), 5000);
        }
        m_timedOut = true;
    }
    if (m_timedOut) {
        // Half an answer could read as a whole one (a value cut short), so a killed run has none.
        m_exitCode = -1;
        return;
    }
    m_result = QString::fromUtf8(process.readAll());
    m_exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
