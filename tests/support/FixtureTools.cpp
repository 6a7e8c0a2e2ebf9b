/*
 * Runs outside programs to their end and reports failure as false with a text for the caller to
 * pass on.
 */
#include "tests/support/FixtureTools.h"

#include <QProcess>

namespace fixturetools
{

bool fail(QString *error, const QString &why)
{
    if (error) {
        *error = why;
    }
    return false;
}

bool runTool(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A tool that reads its standard input gets end of file at once instead of waiting for it.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // In this branch *output holds the reason, not what the tool printed. A tool still running
    // after 120 s is killed when process is destroyed.
    if (!process.waitForStarted(30000) || !process.waitForFinished(120000)) {
        *output = program + QStringLiteral(": ") + process.errorString();
        return false;
    }
    *output = QString::fromUtf8(process.readAll());
    // *output is filled even when the tool fails, which is where encodeHeic() gets its message.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool encodeHeic(const QString &picture, const QString &heic, QString *error)
{
    QString output;
    if (!runTool(QStringLiteral("heif-enc"),
                 {QStringLiteral("-q"), QStringLiteral("80"), QStringLiteral("-o"), heic, picture},
                 &output)) {
        return fail(error, QStringLiteral("heif-enc failed: ") + output);
    }
    return true;
}

} // namespace fixturetools
