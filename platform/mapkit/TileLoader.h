#pragma once

#include "platform/mapkit/MapProjection.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <map>

class QNetworkAccessManager;
#include <QNetworkReply>

// The raster layers the map types are drawn from: standard is one layer, satellite another, and
// hybrid draws the label overlay on the satellite layer.
enum class TileLayer { Standard = 0, Satellite = 1, Labels = 2 };

struct TileKey {
    TileLayer layer = TileLayer::Standard;
    TileId id;
    auto operator<=>(const TileKey &) const = default;
};
size_t qHash(const TileKey &key, size_t seed = 0);

// Fetches tiles from URL templates ({z}, {x} and {y}; http, https or file), keeps the decoded ones
// in a memory cache weighted by their bytes over the network manager's disk cache, and fetches only
// what the map asks for, a few at a time, in the order asked.
class TileLoader : public QObject
{
    Q_OBJECT
  public:
    struct Sources {
        QString standard;
        QString satellite;
        QString labels;
        // How long a request may stay silent, and how long it may take in all: a server that
        // trickles bytes is never silent, so only the deadline ends it.
        int timeoutMs = 15000;
        int deadlineMs = 30000;
        // From ORVANE_TILES_STANDARD, ORVANE_TILES_SATELLITE, ORVANE_TILES_HYBRID_OVERLAY,
        // ORVANE_TILES_TIMEOUT_MS and ORVANE_TILES_DEADLINE_MS, with the public services as defaults.
        static Sources fromEnvironment();
    };
    enum class State { Missing, Loading, Ready, Failed };

    // Requests that take their time give up their place to others after a while, up to a limit,
    // so that a few slow tiles cannot keep the rest of the map from loading.
    static constexpr int maxConcurrent = 4;
    static constexpr int maxInFlight = 12;
    static constexpr int maxTileZoom = 19;
    static constexpr qint64 maxTileBytes = 2 * 1024 * 1024;

    // Gives the manager a disk cache in the user's cache folder when it has none.
    TileLoader(QNetworkAccessManager *manager, const Sources &sources, QObject *parent = nullptr);
    ~TileLoader() override;

    // The loader every map view and snapshotter uses unless handed another.
    static TileLoader *shared();
    // The sources the shared loader is made with, in place of the environment's (tests, offline
    // use); only a loader made after the call uses them.
    static void setSharedSources(const Sources &sources);

    static QList<TileLayer> layersFor(int mapType);
    static QString attributionFor(int mapType);
    static QUrl urlFor(const QString &urlTemplate, const TileId &id);
    static QByteArray userAgent();

    const Sources &sources() const { return m_sources; }
    State state(const TileKey &key) const;
    // The decoded tile, or none when it is not in memory.
    const QImage *image(const TileKey &key) const { return m_images.object(key); }

    // Replaces what this owner wants with these tiles, most wanted first. Tiles no owner wants any
    // more are not fetched.
    void request(const void *owner, const QList<TileKey> &wanted);
    void forget(const void *owner);

    qint64 memoryCacheBytes() const { return m_images.totalCost(); }

  signals:
    void tileFinished(const TileKey &key, bool ok);

  private:
    void pump();
    bool takeNext(TileKey &key);
    void start(const TileKey &key);
    int slowAfterMs() const;
    void finish(QNetworkReply *reply, const TileKey &key);
    QString templateFor(TileLayer layer) const;

    QPointer<QNetworkAccessManager> m_manager;
    Sources m_sources;
    QCache<TileKey, QImage> m_images;
    QHash<TileKey, qint64> m_failedAt; // when a fetch last failed, to retry only after a while
    QHash<TileKey, QPointer<QNetworkReply>> m_inFlight;
    QSet<TileKey> m_slow; // in flight for long enough that they no longer hold a place
    std::map<const void *, QList<TileKey>> m_wanted;
    std::size_t m_turn = 0;
    bool m_pumpQueued = false;
};
