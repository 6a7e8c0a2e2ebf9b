/*
 * Fetches map tiles over the network and keeps the decoded images in memory. request() stores a
 * list per owner and queues one pump(); pump() takes keys through takeNext() and passes them to
 * start(), and finish() decodes the reply, notes success or failure, emits tileFinished and pumps
 * again. What state() reports is worked out from the image cache, the requests in flight and the
 * failure times, so a change to one of these tables changes what gets fetched next. There is no
 * locking, so calls belong on the loader's own thread.
 */
#include "platform/mapkit/TileLoader.h"

#include "platform/framework/HttpClient.h"

#include <QAbstractNetworkCache>
#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

#include <optional>

namespace
{

const char *const defaultStandard = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
const char *const defaultSatellite =
    "https://server.arcgisonline.com/ArcGIS/rest/services/World_Imagery/MapServer/tile/{z}/{y}/{x}";
const char *const defaultLabels = "https://server.arcgisonline.com/ArcGIS/rest/services/Reference/"
                                  "World_Boundaries_and_Places/MapServer/tile/{z}/{y}/{x}";

// For this long a failed tile reads as Failed, then as Missing again. Nothing retries by itself
// when the time is up: an owner has to ask for the tile once more.
constexpr qint64 retryAfterMs = 30000;
// Counted in bytes of decoded pixels: a 256 x 256 tile at 4 bytes a pixel costs 262144, so 384 of
// them fit.
constexpr qint64 memoryCacheLimit = 96ll * 1024 * 1024;
constexpr qint64 diskCacheBytes = 256ll * 1024 * 1024;
// Limit for each side of a tile, because a small compressed file can unpack to a very large image.
// At the limit a tile takes 1024 x 1024 x 4 bytes, or 4 MiB.
constexpr int maxTilePixels = 1024;

QString setting(const char *name, const char *fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}

} // namespace

namespace
{

// Empty until setSharedSources() is called, which tells shared() to read the environment instead.
std::optional<TileLoader::Sources> &sharedSources()
{
    static std::optional<TileLoader::Sources> sources;
    return sources;
}

} // namespace

// The layer is part of the hash because satellite and label tiles of one position are separate
// entries. Keys that compare equal must hash equal, so nothing may go in here that the comparison
// ignores.
size_t qHash(const TileKey &key, size_t seed)
{
    return qHashMulti(seed, static_cast<int>(key.layer), key.id.z, key.id.x, key.id.y);
}

// A time that is unset, not a number, zero or negative leaves the default of the struct in place.
TileLoader::Sources TileLoader::Sources::fromEnvironment()
{
    Sources s;
    s.standard = setting("ORVANE_TILES_STANDARD", defaultStandard);
    s.satellite = setting("ORVANE_TILES_SATELLITE", defaultSatellite);
    s.labels = setting("ORVANE_TILES_HYBRID_OVERLAY", defaultLabels);
    bool ok = false;
    const int timeout = qEnvironmentVariableIntValue("ORVANE_TILES_TIMEOUT_MS", &ok);
    if (ok && timeout > 0) {
        s.timeoutMs = timeout;
    }
    const int deadline = qEnvironmentVariableIntValue("ORVANE_TILES_DEADLINE_MS", &ok);
    if (ok && deadline > 0) {
        s.deadlineMs = deadline;
    }
    return s;
}

TileLoader::TileLoader(QNetworkAccessManager *manager, const Sources &sources, QObject *parent)
    : QObject(parent), m_manager(manager), m_sources(sources), m_images(memoryCacheLimit)
{
    // A cache the caller has already set is kept; the manager takes ownership of the one made
    // here.
    if (m_manager && !m_manager->cache()) {
        auto *cache = new QNetworkDiskCache(m_manager);
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        cache->setCacheDirectory(QDir(base).filePath(QStringLiteral("orvane/tiles")));
        cache->setMaximumCacheSize(diskCacheBytes);
        m_manager->setCache(cache);
    }
}

TileLoader::~TileLoader()
{
    for (const QPointer<QNetworkReply> &reply : std::as_const(m_inFlight)) {
        if (reply) {
            // Disconnecting has to come first: abort() emits finished at once, and finish() would
            // then change m_inFlight during this loop and start new requests from a loader being
            // destroyed.
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }
}

void TileLoader::setSharedSources(const Sources &sources)
{
    sharedSources() = sources;
}

TileLoader *TileLoader::shared()
{
    // The pointer clears itself when the loader is deleted, so a later call makes a new loader
    // instead of returning a dead one.
    static QPointer<TileLoader> loader;
    if (!loader) {
        // The loader owns its manager, so the replies it holds outlive it.
        auto *manager = new QNetworkAccessManager();
        const Sources sources = sharedSources() ? *sharedSources() : Sources::fromEnvironment();
        loader = new TileLoader(manager, sources, QCoreApplication::instance());
        manager->setParent(loader);
        // Gone as the application begins to close, not among its children at the very end: by
        // then the network thread no longer gets to delete its part of the requests in flight.
        qAddPostRoutine([] { delete loader.data(); });
    }
    return loader;
}

// Base layer first: in hybrid the labels lie over the imagery. An unknown map type falls back to
// the standard layer.
QList<TileLayer> TileLoader::layersFor(int mapType)
{
    switch (mapType) {
    case 1:
        return {TileLayer::Satellite};
    case 2:
        return {TileLayer::Satellite, TileLayer::Labels};
    default:
        return {TileLayer::Standard};
    }
}

QString TileLoader::attributionFor(int mapType)
{
    switch (mapType) {
    case 1:
        return QStringLiteral("Imagery © Esri, Maxar, Earthstar Geographics");
    case 2:
        return QStringLiteral("Imagery and labels © Esri, Maxar, Earthstar Geographics");
    default:
        return QStringLiteral("© OpenStreetMap contributors");
    }
}

// Placeholders are filled by name, so a template may order them freely: for z 3, x 4, y 2 the
// ending {z}/{y}/{x} becomes 3/2/4. An empty result tells start() to fail the tile without a
// request.
QUrl TileLoader::urlFor(const QString &urlTemplate, const TileId &id)
{
    QString text = urlTemplate;
    text.replace(QLatin1String("{z}"), QString::number(id.z));
    text.replace(QLatin1String("{x}"), QString::number(id.x));
    text.replace(QLatin1String("{y}"), QString::number(id.y));
    QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Only the schemes a tile source can be; anything else is no source at all.
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http") &&
                           scheme != QLatin1String("file"))) {
        return QUrl();
    }
    return url;
}

QByteArray TileLoader::userAgent()
{
    // Tile providers ask for a name that identifies the application, its version and a contact.
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty()) {
        version = QStringLiteral("2.1.3");
    }
    return QStringLiteral("Orvane/%1 (desktop photo map viewer; contact: %2)")
        .arg(version, makerSupportAddress())
        .toUtf8();
}

QString TileLoader::templateFor(TileLayer layer) const
{
    switch (layer) {
    case TileLayer::Satellite:
        return m_sources.satellite;
    case TileLayer::Labels:
        return m_sources.labels;
    default:
        return m_sources.standard;
    }
}

// The order matters: an image in memory wins over an old failure time. A tile pushed out of the
// memory cache reads as Missing again and can be fetched anew.
TileLoader::State TileLoader::state(const TileKey &key) const
{
    if (m_images.contains(key)) {
        return State::Ready;
    }
    if (m_inFlight.contains(key)) {
        return State::Loading;
    }
    const auto failed = m_failedAt.constFind(key);
    if (failed != m_failedAt.cend() && QDateTime::currentMSecsSinceEpoch() - *failed < retryAfterMs) {
        return State::Failed;
    }
    return State::Missing;
}

// The owner pointer serves just as a map key and is not dereferenced. A new list replaces the
// waiting one but does not cancel requests already in flight.
void TileLoader::request(const void *owner, const QList<TileKey> &wanted)
{
    if (wanted.isEmpty()) {
        m_wanted.erase(owner);
    } else {
        m_wanted[owner] = wanted;
    }
    // Requests are asked for while painting; they start on the next turn of the event loop, so
    // that the paint (the window's first above all, when the network is set up) is not held up.
    if (!m_pumpQueued) {
        // Several calls in one turn share a single pump, which then sees the latest list of each
        // owner.
        m_pumpQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_pumpQueued = false;
            pump();
        });
    }
}

// Drops what is still waiting; requests already started run on, and their tiles still enter the
// cache.
void TileLoader::forget(const void *owner)
{
    m_wanted.erase(owner);
}

// Keys that are ready, loading or recently failed are removed from the list while searching, not
// kept for later.
bool TileLoader::takeNext(TileKey &key)
{
    // Owners take turns, so a snapshot is not starved by a map view and the other way round.
    for (std::size_t tries = 0; tries < m_wanted.size(); ++tries) {
        auto it = m_wanted.begin();
        std::advance(it, (m_turn + tries) % m_wanted.size());
        QList<TileKey> &list = it->second;
        while (!list.isEmpty()) {
            const TileKey candidate = list.takeFirst();
            if (state(candidate) == State::Missing) {
                key = candidate;
                // The next search starts after the owner just served. With three owners and m_turn
                // 1 the order is 1, 2, 0; if owner 2 supplies the tile, tries is 1 and m_turn
                // becomes (1 + 1 + 1) % 3 = 0.
                m_turn = (m_turn + tries + 1) % m_wanted.size();
                return true;
            }
        }
    }
    return false;
}

// Slow requests do not count towards maxConcurrent but do count towards maxInFlight: with 6 in
// flight, 3 of them slow, one more may start. m_slow holds only keys that are also in m_inFlight,
// so the difference cannot go negative.
void TileLoader::pump()
{
    TileKey key;
    while (m_inFlight.size() - m_slow.size() < maxConcurrent && m_inFlight.size() < maxInFlight &&
           takeNext(key)) {
        start(key);
    }
    // Emptied lists are removed after the loop, so the number of owners that takeNext() turns by
    // stays the same during it.
    for (auto it = m_wanted.begin(); it != m_wanted.end();) {
        it = it->second.isEmpty() ? m_wanted.erase(it) : std::next(it);
    }
}

void TileLoader::start(const TileKey &key)
{
    const QUrl url = urlFor(templateFor(key.layer), key.id);
    if (!m_manager || url.isEmpty() || key.id.z < 0 || key.id.z > maxTileZoom) {
        m_failedAt.insert(key, QDateTime::currentMSecsSinceEpoch());
        // Queued, so that listeners do not run inside the loop of pump().
        QMetaObject::invokeMethod(
            this, [this, key] { emit tileFinished(key, false); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    request.setTransferTimeout(m_sources.timeoutMs);
    QNetworkReply *reply = m_manager->get(request);
    m_inFlight.insert(key, reply);
    const QPointer<QNetworkReply> guard(reply);
    // This timer is not stopped when the reply finishes, and the key may by then be in flight
    // again with a newer reply. Comparing with the guard keeps the timer to its own request.
    QTimer::singleShot(slowAfterMs(), this, [this, key, guard] {
        if (guard && m_inFlight.value(key) == guard) {
            m_slow.insert(key);
            pump();
        }
    });
    // The transfer time-out only measures silence; this ends the request however it trickles.
    QTimer::singleShot(std::max(1, m_sources.deadlineMs), this, [this, key, guard] {
        if (guard && m_inFlight.value(key) == guard) {
            // Aborting emits finished, so finish() records the failure and frees the place.
            guard->abort();
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // An unknown total is reported as -1, in which case the bytes received so far decide.
        if (received > maxTileBytes || total > maxTileBytes) {
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, key] { finish(reply, key); });
}

// A quarter of the deadline, between 1 ms and 3 s: a deadline of 8000 gives 2000, and the default
// of 30000 gives 7500, cut to 3000.
int TileLoader::slowAfterMs() const
{
    // A tile normally arrives well within a second or two.
    return std::clamp(m_sources.deadlineMs / 4, 1, 3000);
}

void TileLoader::finish(QNetworkReply *reply, const TileKey &key)
{
    // Deferred, because this runs inside a signal of the reply, which is still read below.
    reply->deleteLater();
    m_inFlight.remove(key);
    m_slow.remove(key);
    bool ok = false;
    if (reply->error() == QNetworkReply::NoError) {
        // Asks for one byte more than allowed, so that a body over the limit can be told from one
        // of exactly 2 MiB.
        QByteArray bytes = reply->read(maxTileBytes + 1);
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        // Taken before decoding, so an oversized image is refused before its pixels are unpacked.
        // An image whose size cannot be told this way is refused too.
        const QSize size = reader.size();
        if (bytes.size() <= maxTileBytes && size.isValid() && size.width() <= maxTilePixels &&
            size.height() <= maxTilePixels) {
            QImage image;
            if (reader.read(&image) && !image.isNull()) {
                // Opaque tiles are kept without alpha, so that drawing one is a plain copy.
                const QImage::Format format =
                    image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
                auto *tile = new QImage(image.convertToFormat(format));
                const qsizetype cost = tile->sizeInBytes();
                // The cache owns the tile from here on and may delete it at once if its cost
                // exceeds the whole limit; insert() then returns false. The pointer must not be
                // used after this line.
                ok = m_images.insert(key, tile, cost);
            }
        }
    }
    if (ok) {
        m_failedAt.remove(key);
    } else {
        // A reply that is no tile must not be served again from the disk cache.
        if (m_manager && m_manager->cache()) {
            m_manager->cache()->remove(reply->url());
        }
        m_failedAt.insert(key, QDateTime::currentMSecsSinceEpoch());
    }
    // Sent after the tables are updated, so a listener that calls state() or image() sees the
    // outcome. The pump that follows fills the freed place.
    emit tileFinished(key, ok);
    pump();
}
