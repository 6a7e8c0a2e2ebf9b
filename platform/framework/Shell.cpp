#include "platform/framework/Shell.h"

#include "platform/framework/Errors.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <mutex>

#include <signal.h>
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

void Shell::execute(const QString &commandLine)
{
    notify(commandLine, m_mode);
    m_result.clear();
    m_exitCode = 0;
    m_timedOut = false;

    QProcess process;
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments({QStringLiteral("-c"), commandLine});
    // The child never reads our standard input.
    process.setStandardInputFile(QProcess::nullDevice());

    if (m_mode == Mode::NotWaitedFor) {
        // Nothing reads the output of a detached run; it must not land on our own terminal either.
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        if (!process.startDetached()) {
            throw IOException("The shell could not be started");
        }
        return;
    }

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
