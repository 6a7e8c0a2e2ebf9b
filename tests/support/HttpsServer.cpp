/*
 * Answers HTTPS requests on the loopback address with replies set by path, from a thread of its
 * own. start() makes a self-signed certificate with openssl, starts the thread and waits until the
 * listener reports its port; only then does baseUrl() hold a usable address. A request passes from
 * the TLS socket to replyFor(), which counts it and looks up its reply. The maps of replies and
 * counts are shared with the calling thread under m_mutex, so replies can change while the server
 * runs.
 */
#include "tests/support/HttpsServer.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>

#include <future>

namespace
{

// Lives on the server thread's stack, and its sockets are its children, so they all belong to that
// thread. The owner is only borrowed and has to outlive the thread.
class TlsListener : public QTcpServer
{
  public:
    TlsListener(HttpsServer *owner, QSslCertificate certificate, QSslKey key)
        : m_owner(owner), m_certificate(std::move(certificate)), m_key(std::move(key))
    {
    }

  protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            socket->deleteLater();
            return;
        }
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone); // the client presents no certificate
        // A request may arrive in pieces, so the buffer is shared with the handler and outlives
        // this call. Nothing is answered before the blank line that ends the headers.
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, request] {
            request->append(socket->readAll());
            const qsizetype end = request->indexOf("\r\n\r\n");
            if (end < 0) {
                return;
            }
            const QList<QByteArray> words = request->left(request->indexOf("\r\n")).split(' ');
            // "GET /a HTTP/1.1" gives "/a". A query string stays part of the path, so "/a?x=1"
            // needs a reply of its own.
            const QString path = words.size() > 1 ? QString::fromLatin1(words[1]) : QString();
            request->clear();
            const HttpsServer::Reply reply = m_owner->replyFor(path);
            // A stalled request has already been counted; the connection stays open without an
            // answer.
            if (reply.stall) {
                return;
            }
            QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Test\r\n";
            head += "Content-Type: text/plain\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
                    "\r\nConnection: close\r\n\r\n";
            socket->write(head + reply.body);
            // Closes only after the pending bytes are written, so the reply is not cut off.
            socket->disconnectFromHost();
        });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QSslSocket::errorOccurred, socket, [socket] { socket->abort(); });
        socket->startServerEncryption();
    }

  private:
    HttpsServer *m_owner;
    QSslCertificate m_certificate;
    QSslKey m_key;
};

} // namespace

HttpsServer::HttpsServer() = default;

HttpsServer::~HttpsServer()
{
    stop();
}

bool HttpsServer::start()
{
    const QString certPath = m_dir.filePath("server.pem");
    const QString keyPath = m_dir.filePath("server.key");
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    // The address goes in as a subject alternative name because clients check the host in
    // baseUrl() against it.
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                              "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                              "subjectAltName=IP:127.0.0.1", "-keyout", keyPath, "-out", certPath});
    // False also when openssl does not start or takes over 30 seconds.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        m_error = "openssl failed: " + QString::fromLocal8Bit(openssl.readAll());
        return false;
    }
    QFile certFile(certPath);
    QFile keyFile(keyPath);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        m_error = "cannot read the test certificate";
        return false;
    }
    QSslCertificate certificate(&certFile, QSsl::Pem);
    QSslKey key(&keyFile, QSsl::Ec, QSsl::Pem);
    if (certificate.isNull() || key.isNull()) {
        m_error = "the test certificate or key does not load";
        return false;
    }

    std::promise<quint16> listening;
    auto port = listening.get_future();
    // The promise is captured by reference, which holds because start() stays blocked in
    // port.get() until it is set. Each path of the thread must set it once, or start() would hang.
    m_thread.reset(QThread::create([this, certificate, key, &listening] {
        QEventLoop loop;
        TlsListener listener(this, certificate, key);
        // Port 0 lets the system choose a free one. A listening port is never 0, so that value can
        // report failure.
        if (!listener.listen(QHostAddress::LocalHost, 0)) {
            listening.set_value(0);
            return;
        }
        // Set before the port is handed over, so that a stop() right after start() finds the loop.
        m_loop = &loop;
        listening.set_value(listener.serverPort());
        loop.exec();
        m_loop = nullptr;
    }));
    m_thread->start();
    m_port = port.get();
    if (m_port == 0) {
        m_error = "cannot listen on 127.0.0.1";
        stop();
        return false;
    }
    return true;
}

void HttpsServer::stop()
{
    if (!m_thread) {
        return;
    }
    if (QEventLoop *loop = m_loop.load()) {
        // The queued call runs in the server thread once its loop handles events. A direct quit()
        // before exec() would be lost.
        QMetaObject::invokeMethod(loop, "quit", Qt::QueuedConnection);
    }
    m_thread->wait();
    // Clearing the pointer makes a second stop(), such as the destructor's, return at once.
    m_thread.reset();
}

QString HttpsServer::baseUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(m_port);
}

QString HttpsServer::caFile() const
{
    return m_dir.filePath("server.pem");
}

void HttpsServer::setReply(const QString &path, const Reply &reply)
{
    std::lock_guard lock(m_mutex);
    m_replies[path] = reply;
}

int HttpsServer::requestCount(const QString &path) const
{
    std::lock_guard lock(m_mutex);
    // A path never requested gives 0 and adds no entry.
    return m_counts.value(path);
}

HttpsServer::Reply HttpsServer::replyFor(const QString &path)
{
    std::lock_guard lock(m_mutex);
    // Counted before the lookup, so requests answered with 404 count too.
    ++m_counts[path];
    if (auto it = m_replies.constFind(path); it != m_replies.constEnd()) {
        return *it;
    }
    return Reply{404, "<html><body>Not Found</body></html>", false};
}
