/*
 * Performs a blocking GET with libcurl and works out the server's base URL and the support
 * address. A client copies the time-out and certificate file from mutex-guarded process defaults
 * when it is made, so later changes to the defaults do not reach it. get() sets up a new handle
 * for each call, gathers the body through writeBody and reports transport failures in the Result.
 */
#include "platform/framework/HttpClient.h"

#include <QUrl>

#include <curl/curl.h>

#include <QtGlobal>

#include <memory>
#include <mutex>

namespace
{

// Reaches writeBody through libcurl's user pointer. The body belongs to the Result in get(), and
// overflow tells an oversized reply from other write errors.
struct Sink {
    QByteArray *body;
    qsizetype cap;
    bool overflow = false;
};

// libcurl hands over the body in pieces and takes a return other than the byte count as failure.
// The test comes before the append, so the cap is never passed: with 65000 bytes held and a cap of
// 65536, a piece of 536 still fits and one of 600 is refused whole.
size_t writeBody(char *data, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<Sink *>(user);
    const size_t bytes = size * count;
    if (sink->body->size() + qsizetype(bytes) > sink->cap) {
        sink->overflow = true;
        return 0; // makes libcurl stop with CURLE_WRITE_ERROR
    }
    sink->body->append(data, qsizetype(bytes));
    return bytes;
}

constexpr long DefaultTimeoutMs = 10000;

struct Defaults {
    std::mutex mutex;
    long timeoutMs = DefaultTimeoutMs;
    QString caFile;
    QString serverBase;
};

Defaults &defaults()
{
    static Defaults d;
    return d;
}

void initialiseOnce()
{
    static std::once_flag once;
    // Global set-up has to finish before a handle is made; call_once makes other threads wait for
    // the first call.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

HttpClient::HttpClient()
{
    Defaults &d = defaults();
    std::lock_guard lock(d.mutex);
    m_timeoutMs = d.timeoutMs;
    m_caFile = d.caFile;
}

void HttpClient::setDefaults(long timeoutMs, const QString &caFile)
{
    Defaults &d = defaults();
    std::lock_guard lock(d.mutex);
    d.timeoutMs = timeoutMs > 0 ? timeoutMs : DefaultTimeoutMs;
    d.caFile = caFile;
}

HttpClient::Result HttpClient::get() const
{
    initialiseOnce();
    Result result;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        result.error = QStringLiteral("The HTTP client could not be created");
        return result;
    }
    const QByteArray url = m_url.toUtf8();
    const QByteArray ca = m_caFile.toLocal8Bit();
    // libcurl keeps only pointers to sink and errorText, so both must stay in place while the
    // transfer runs.
    Sink sink{&result.body, m_maxBodyBytes};
    char errorText[CURL_ERROR_SIZE] = {};

    CURL *h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    // Only HTTPS, also across redirects, and never an unverified peer.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_CAINFO, ca.constData());
    }
    // This limit covers the whole transfer, connecting and redirects included, so a slow
    // connection leaves less time for the reply.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, m_timeoutMs);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, m_timeoutMs);
    // Keeps libcurl from using signals for its time-outs, which do not mix well with threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &writeBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Orvane/2.1.3");

    const CURLcode code = curl_easy_perform(h);
    // Read after a failure too: a reply cut off at the cap can carry status 200 with transferOk
    // false, which is why ok() tests both.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.httpStatus);
    // Tested first, because the refused write also makes code an error, with a less telling
    // message.
    if (sink.overflow) {
        result.error = QStringLiteral("The reply is larger than %1 bytes").arg(m_maxBodyBytes);
    } else if (code != CURLE_OK) {
        result.error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
    } else {
        result.transferOk = true;
    }
    return result;
}

QString makerServerBase()
{
    QString base;
    {
        Defaults &d = defaults();
        std::lock_guard lock(d.mutex);
        base = d.serverBase;
    }
    if (base.isEmpty()) {
        base = qEnvironmentVariable("ORVANE_UPDATE_SERVER");
    }
    if (base.isEmpty()) {
        base = QStringLiteral("https://www.orvane-maker.invalid");
    }
    // Removes every trailing slash, not just one.
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return base;
}

void setMakerServerBase(const QString &base)
{
    Defaults &d = defaults();
    std::lock_guard lock(d.mutex);
    d.serverBase = base;
}

QString makerSupportAddress()
{
    QString host = QUrl(makerServerBase()).host();
    if (host.startsWith(QLatin1String("www."))) {
        host = host.mid(4);
    }
    return QStringLiteral("support@") + host;
}
