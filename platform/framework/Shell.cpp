#include "platform/framework/Shell.h"

#include "platform/framework/Errors.h"

#include <QProcess>

#include <mutex>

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

} // namespace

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
    process.start();
    if (!process.waitForStarted(-1)) {
        throw IOException("The shell could not be started: " + process.errorString().toStdString());
    }
    process.waitForFinished(-1);
    m_result = QString::fromUtf8(process.readAll());
    m_exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
