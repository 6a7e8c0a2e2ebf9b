/*
 * Answers HTTP requests for map tiles on a loopback port, driven by Qt signals. Each connection's
 * readyRead leads to serve, which collects a full request, records it, and replies according to
 * the current mode. Tiles are drawn by tilePng from the numbers in the path, and drip spreads a
 * reply over timer ticks. The thread that owns the server needs a running event loop.
 */
#include "TileServer.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

TileServer::TileServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is drained. Sockets
        // delete themselves once disconnected.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

TileServer::~TileServer()
{
    m_server.close();
}

// Port 0 lets the system pick a free one, so urlTemplate is only useful after this has succeeded.
bool TileServer::start()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString TileServer::urlTemplate(const QString &layer) const
{
    return QStringLiteral("http://127.0.0.1:%1/%2/{z}/{x}/{y}.png").arg(m_server.serverPort()).arg(layer);
}

QByteArray TileServer::tilePng(int z, int x, int y, const QString &layer)
{
    QImage image(256, 256, QImage::Format_RGB32);
    // The hue depends only on the coordinates, so a tile looks the same each time: x 1, y 2, z 3
    // gives 47 + 182 + 39 = 268. The "sat" layer is drawn dark, any other light.
    const int hue = (x * 47 + y * 91 + z * 13) % 360;
    image.fill(layer == QLatin1String("sat") ? QColor::fromHsv(hue, 120, 90) : QColor::fromHsv(hue, 40, 235));
    QPainter p(&image);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.drawRect(1, 1, 253, 253);
    p.drawLine(128, 0, 128, 255);
    p.drawLine(0, 128, 255, 128);
    p.drawText(QRect(0, 0, 256, 256), Qt::AlignCenter,
               QStringLiteral("%1 %2/%3/%4").arg(layer).arg(z).arg(x).arg(y));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void TileServer::serve(QTcpSocket *socket)
{
    // A request can arrive in pieces. What has come so far waits in a property of the socket until
    // the blank line ending the headers is seen, then is cleared for the next request on the same
    // connection.
    QByteArray request = socket->property("pending").toByteArray() + socket->readAll();
    if (!request.contains("\r\n\r\n")) {
        socket->setProperty("pending", request);
        return;
    }
    socket->setProperty("pending", QByteArray());
    const QList<QByteArray> lines = request.split('\n');
    // "GET /std/3/1/2.png HTTP/1.1" yields the path as its second word; value() gives an empty
    // array when a word is absent.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    const QByteArray path = first.value(1);
    for (const QByteArray &line : lines) {
        if (line.toLower().startsWith("user-agent:")) {
            m_lastUserAgent = line.mid(11).trimmed();
        }
    }
    // Recorded before the mode is looked at, so stalled and refused requests count too.
    m_requests.append(path);
    emit requested(path);

    QByteArray status = "200 OK";
    QByteArray type = "image/png";
    QByteArray body;
    static const QRegularExpression tilePath(QStringLiteral("^/(\\w+)/(\\d+)/(\\d+)/(\\d+)\\.png$"));
    const auto match = tilePath.match(QString::fromLatin1(path));
    switch (m_mode) {
    case Mode::Stall:
        m_stalled.append(socket);
        return;
    case Mode::NotFound:
        status = "404 Not Found";
        type = "text/html";
        body = "<html><body>no such tile</body></html>";
        break;
    case Mode::Garbage:
        body = QByteArray(3000, '\x5a');
        break;
    case Mode::Serve:
    case Mode::Drip:
        if (!match.hasMatch()) {
            status = "404 Not Found";
            type = "text/plain";
            body = "unknown path";
        } else {
            body = tilePng(match.captured(2).toInt(), match.captured(3).toInt(), match.captured(4).toInt(),
                           match.captured(1));
        }
        break;
    }
    // The connection stays open after a reply, so the client relies on Content-Length to find the
    // end.
    const QByteArray header =
        "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
        "\r\nCache-Control: max-age=86400\r\nContent-Length: " + QByteArray::number(body.size()) +
        "\r\nConnection: keep-alive\r\n\r\n";
    if (m_mode == Mode::Drip) {
        drip(socket, header + body, header.size());
        return;
    }
    socket->write(header + body);
}

void TileServer::drip(QTcpSocket *socket, const QByteArray &reply, qsizetype headerSize)
{
    socket->write(reply.left(headerSize));
    // The timer belongs to the socket and dies with it. The position is shared because the
    // lambda's captured copies are const. One tick after the last byte stops the timer, and a
    // later setDripInterval does not affect a running drip.
    auto *timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(headerSize);
    connect(timer, &QTimer::timeout, socket, [socket, timer, reply, sent] {
        if (*sent >= reply.size()) {
            timer->stop();
            return;
        }
        socket->write(reply.mid((*sent)++, 1));
    });
    timer->start(m_dripMs);
}
