/*
 * Starts an X server as a child process in the constructor, blocking until it reports its display
 * number, and stops it in the destructor. A failed start throws nothing: it leaves the display
 * empty and the reason in m_error.
 */
#include "tests/support/Xvfb.h"

#include <QStandardPaths>

Xvfb::Xvfb() : m_server(std::make_unique<QProcess>())
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        m_error = QStringLiteral("Xvfb is not installed");
        return;
    }
    // -displayfd 1: the server chooses a free display and writes its number to standard output
    // once it accepts connections.
    m_server->setProcessChannelMode(QProcess::SeparateChannels);
    m_server->start(program, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("1600x1000x24"),
                              QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray out;
    // The number may arrive in pieces, so only the newline marks it complete; the ten seconds
    // limit each wait, not the whole loop.
    while (!out.contains('\n') && m_server->state() != QProcess::NotRunning) {
        if (!m_server->waitForReadyRead(10000)) {
            break;
        }
        out += m_server->readAllStandardOutput();
    }
    const QString number = QString::fromLatin1(out).trimmed();
    bool ok = false;
    // Only validates: output "99\n" gives ":99", while empty output after an exit or timeout fails
    // here.
    number.toInt(&ok);
    if (!ok) {
        m_error =
            QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(m_server->readAllStandardError());
        return;
    }
    m_display = QStringLiteral(":") + number;
}

Xvfb::~Xvfb()
{
    if (m_server->state() != QProcess::NotRunning) {
        m_server->terminate();
        // Gives the server five seconds to exit by itself before it is killed.
        if (!m_server->waitForFinished(5000)) {
            m_server->kill();
            m_server->waitForFinished(5000);
        }
    }
}
