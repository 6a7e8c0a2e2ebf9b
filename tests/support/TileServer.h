#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// A loopback HTTP tile server for tests, on the main thread (the tile loader is asynchronous).
// Tiles are drawn on request: a coloured square per z/x/y with a dark border, so that alignment is
// visible. It can also stall, answer 404, send bytes that are no image, or drip: send the headers
// of a good tile at once and then its body one byte per drip interval, so that the connection is
// never silent for long and yet the tile takes minutes.
class TileServer : public QObject
{
    Q_OBJECT
  public:
    enum class Mode { Serve, Stall, NotFound, Garbage, Drip };

    explicit TileServer(QObject *parent = nullptr);
    ~TileServer() override;

    bool start();
    void setMode(Mode mode) { m_mode = mode; }
    void setDripInterval(int ms) { m_dripMs = ms; }
    // http://127.0.0.1:<port>/<layer>/{z}/{x}/{y}.png
    QString urlTemplate(const QString &layer = QStringLiteral("std")) const;

    int requestCount() const { return m_requests.size(); }
    const QList<QByteArray> &requestedPaths() const { return m_requests; }
    QByteArray lastUserAgent() const { return m_lastUserAgent; }

    // The picture served for a tile (also used to fill file:// tile folders).
    static QByteArray tilePng(int z, int x, int y, const QString &layer = QStringLiteral("std"));

  signals:
    void requested(const QByteArray &path);

  private:
    void serve(QTcpSocket *socket);
    void drip(QTcpSocket *socket, const QByteArray &reply, qsizetype headerSize);

    QTcpServer m_server;
    Mode m_mode = Mode::Serve;
    QList<QByteArray> m_requests;
    QByteArray m_lastUserAgent;
    QList<QPointer<QTcpSocket>> m_stalled;
    int m_dripMs = 1000;
};
