#pragma once

#include <QFile>
#include <QString>

#include <cerrno>

#include <signal.h>
#include <sys/types.h>

namespace processes
{

// Whether a process has ended (a zombie that its new parent has not reaped yet counts as ended).
inline bool ended(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0) {
        return errno == ESRCH;
    }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return true;
    }
    const QByteArray line = stat.readAll();
    const qsizetype state = line.lastIndexOf(')') + 2;
    return state < line.size() && (line[state] == 'Z' || line[state] == 'X');
}

// The process id a program wrote into the file at path; 0 when there is none.
inline qint64 pidIn(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

} // namespace processes
