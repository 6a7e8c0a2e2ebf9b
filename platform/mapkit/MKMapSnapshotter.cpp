/*
 * Makes one map picture without a window: start() works out the viewport and the tiles it needs,
 * check() waits until those tiles are settled, and complete() paints them and hands over the
 * result. The deadline timer leads to complete() as well, so a slow network gives a picture with
 * gaps rather than an error. Refused options and cancel() go through fail() instead, and from then
 * on a non-empty m_error keeps check() and complete() from acting.
 */
#include "platform/mapkit/MKMapSnapshotter.h"

#include "platform/mapkit/MapRenderer.h"

#include <QPainter>

#include <cmath>

MKMapSnapshotter::MKMapSnapshotter(const MKMapSnapshotOptions &options, TileLoader *loader, QObject *parent)
    : QObject(parent), m_options(options), m_loader(loader ? loader : TileLoader::shared())
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &MKMapSnapshotter::complete);
}

MKMapSnapshotter::~MKMapSnapshotter()
{
    // The loader may be destroyed first; the QPointer then reads null.
    if (m_loader) {
        m_loader->forget(this);
    }
}

void MKMapSnapshotter::start(Completion completion)
{
    // One object makes one snapshot: a later start() is ignored and its completion is dropped.
    if (m_started) {
        return;
    }
    m_started = true;
    m_loading = true;
    m_completion = std::move(completion);

    const QSize pixels(static_cast<int>(std::lround(m_options.size.width())),
                       static_cast<int>(std::lround(m_options.size.height())));
    // Written as a negated >= so that NaN is refused too. The unrounded size is tested: 0.6 would
    // round to 1 pixel but is refused.
    if (!(m_options.size.width() >= 1.0) || !(m_options.size.height() >= 1.0) || pixels.width() > maxPixels ||
        pixels.height() > maxPixels) {
        fail(QStringLiteral("The snapshot size is not usable."));
        return;
    }
    if (!CLLocationCoordinate2DIsValid(m_options.region.center)) {
        fail(QStringLiteral("The snapshot region is not on the globe."));
        return;
    }
    m_viewport = Viewport::fitting(m_options.region, pixels);
    m_needed = MapRenderer::tilesFor(m_viewport, m_options.mapType);
    if (m_loader) {
        connect(m_loader, &TileLoader::tileFinished, this, &MKMapSnapshotter::check);
        m_loader->request(this, m_needed);
        // Every tile ends within the time-out once fetched; the deadline also covers the queue.
        const int rounds = 1 + static_cast<int>(m_needed.size()) / TileLoader::maxConcurrent;
        // With a time-out of 10000 ms and 2 rounds the wait is 22000 ms; 20000 ms and 3 rounds
        // give 62000, cut to 60000.
        m_deadline.start(std::min(60000, m_loader->sources().timeoutMs * std::min(rounds, 3) + 2000));
    }
    // Even with everything in memory the answer comes through the event loop, after start returns.
    QMetaObject::invokeMethod(this, &MKMapSnapshotter::check, Qt::QueuedConnection);
}

void MKMapSnapshotter::cancel()
{
    if (m_loading) {
        fail(QStringLiteral("The snapshot was cancelled."));
    }
}

void MKMapSnapshotter::check()
{
    if (!m_loading || !m_error.isEmpty()) {
        return;
    }
    if (m_loader) {
        for (const TileKey &key : std::as_const(m_needed)) {
            const auto state = m_loader->state(key);
            // Any other state counts as settled, so a tile that could not be had does not hold up
            // the picture.
            if (state == TileLoader::State::Loading || state == TileLoader::State::Missing) {
                // Missing tiles may have been dropped from the queue by another owner's request.
                m_loader->request(this, m_needed);
                return;
            }
        }
    }
    complete();
}

void MKMapSnapshotter::complete()
{
    if (!m_loading || !m_error.isEmpty()) {
        return;
    }
    QImage image(m_viewport.size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is moved into the snapshot.
        QPainter painter(&image);
        MapScene scene;
        scene.viewport = m_viewport;
        scene.mapType = m_options.mapType;
        MapRenderer::paint(painter, scene, m_loader);
    }
    m_snapshot = std::make_shared<MKMapSnapshot>(std::move(image), m_viewport);
    m_deadline.stop();
    if (m_loader) {
        m_loader->forget(this);
        disconnect(m_loader, nullptr, this, nullptr);
    }
    // Cleared before the completion runs, so a cancel() from inside it does nothing.
    m_loading = false;
    if (m_completion) {
        m_completion(m_snapshot, QString());
    }
    emit finished();
}

void MKMapSnapshotter::fail(const QString &error)
{
    // Set at once, while m_loading stays true until the queued call below; the tests on m_error
    // cover that gap.
    m_error = error;
    m_deadline.stop();
    if (m_loader) {
        m_loader->forget(this);
        disconnect(m_loader, nullptr, this, nullptr);
    }
    // The failure is also reported through the event loop, like a success.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_loading = false;
            if (m_completion) {
                m_completion(nullptr, m_error);
            }
            emit finished();
        },
        Qt::QueuedConnection);
}
