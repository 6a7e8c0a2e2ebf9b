#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <mutex>

class QThread;
class QEventLoop;

// A loopback HTTPS server for tests, running in a thread of its own so that a blocking client on
// the main thread can talk to it. Its certificate is made at start with openssl, for 127.0.0.1;
// point the client at caFile() as its trusted authority.
class HttpsServer
{
  public:
    struct Reply {
        int status = 200;
        QByteArray body;
        bool stall = false; // accept the request and never answer
    };

    HttpsServer();
    ~HttpsServer();

    // Makes the certificate and starts listening; false (with error()) when either fails.
    bool start();
    void stop();

    QString baseUrl() const; // https://127.0.0.1:<port>
    QString caFile() const;
    QString error() const { return m_error; }

    // The reply for a path; unknown paths get 404 with a small HTML body.
    void setReply(const QString &path, const Reply &reply);
    int requestCount(const QString &path) const;

    // Used by the server thread.
    Reply replyFor(const QString &path);

  private:
    QTemporaryDir m_dir;
    QString m_error;
    quint16 m_port = 0;
    std::unique_ptr<QThread> m_thread;
    std::atomic<QEventLoop *> m_loop{nullptr};
    mutable std::mutex m_mutex;
    QMap<QString, Reply> m_replies;
    QMap<QString, int> m_counts;
};
