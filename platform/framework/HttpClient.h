#pragma once

#include <QByteArray>
#include <QString>

// A blocking HTTPS GET over libcurl, for the one small request the application makes. The peer's
// certificate and host name are always verified; a total time-out bounds the call so that a stalled
// server cannot freeze the window, and the body is read only up to a small cap.
class HttpClient
{
  public:
    struct Result {
        bool transferOk = false; // the transfer completed without a transport error
        long httpStatus = 0;     // 0 when no reply was received
        QByteArray body;         // what was received, at most maxBodyBytes
        QString error;           // the transport error, or why the reply was refused

        // A complete reply with a 2xx status.
        bool ok() const { return transferOk && httpStatus >= 200 && httpStatus < 300; }
    };

    // Starts from the process's defaults (see setDefaults): by default 10 s and the system's store.
    HttpClient();

    // The time-out and certificate authority every new client starts with; a time-out of 0 or
    // less means 10 s, an empty path the system's store. Tests point these at a loopback server;
    // they are set here and not through the environment, which library threads read at any time.
    static void setDefaults(long timeoutMs, const QString &caFile);

    void setUrl(const QString &url) { m_url = url; }
    const QString &url() const { return m_url; }
    void setTimeoutMs(long ms) { m_timeoutMs = ms; }
    long timeoutMs() const { return m_timeoutMs; }
    void setMaxBodyBytes(qsizetype bytes) { m_maxBodyBytes = bytes; }
    qsizetype maxBodyBytes() const { return m_maxBodyBytes; }
    // A PEM file of trusted authorities used instead of the system's store.
    void setCaFile(const QString &path) { m_caFile = path; }
    const QString &caFile() const { return m_caFile; }

    // Performs the GET to completion. A body larger than the cap ends the transfer with an error.
    Result get() const;

  private:
    QString m_url;
    long m_timeoutMs = 10000;
    qsizetype m_maxBodyBytes = 64 * 1024;
    QString m_caFile;
};

// The base URL of the maker's web server (scheme and host, no trailing slash). It comes from
// setMakerServerBase(), else from ORVANE_UPDATE_SERVER; the default lies under the reserved
// ".invalid" domain, which never resolves, so that no unknown party is contacted.
QString makerServerBase();

// Puts a server in place of the environment's and the default (tests); empty goes back to them.
void setMakerServerBase(const QString &base);

// The maker's support address: "support@" and the server's host without a leading "www.".
// The about window shows it and the tile requests name it as their contact.
QString makerSupportAddress();
