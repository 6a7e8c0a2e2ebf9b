#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// What /bin/sh makes of `printf %s <word>`: a quoted path must come back as exactly one argument,
// unchanged.
inline QByteArray printedByShell(const QString &word)
{
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf %s ") + word});
    shell.waitForFinished(-1);
    return shell.readAllStandardOutput();
}
