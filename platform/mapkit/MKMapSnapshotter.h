#pragma once

#include "platform/mapkit/MKGeometry.h"
#include "platform/mapkit/MapProjection.h"
#include "platform/mapkit/TileLoader.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

// What a snapshot shows: a map type, a region (fitted to the size as the map view fits it) and a
// size in points. The picture is made at one pixel per point.
struct MKMapSnapshotOptions {
    int mapType = 0;
    MKCoordinateRegion region;
    QSizeF size{256, 256};
};

// A finished snapshot: its picture and where coordinates lie on it.
class MKMapSnapshot
{
  public:
    MKMapSnapshot(QImage image, const Viewport &viewport) : m_image(std::move(image)), m_viewport(viewport) {}

    const QImage &image() const { return m_image; }
    QPointF pointForCoordinate(const CLLocationCoordinate2D &coordinate) const
    {
        return m_viewport.toScreen(MapProjection::toMapPoint(coordinate));
    }

  private:
    QImage m_image;
    Viewport m_viewport;
};

// Draws a map off-screen through the same tile loader as the map view. It always completes: tiles
// that cannot be had within the loader's time-out are drawn as placeholders, and a deadline ends
// the wait whatever the network does.
class MKMapSnapshotter : public QObject
{
    Q_OBJECT
  public:
    using Completion = std::function<void(std::shared_ptr<MKMapSnapshot> snapshot, const QString &error)>;
    static constexpr int maxPixels = 8192;

    explicit MKMapSnapshotter(const MKMapSnapshotOptions &options, TileLoader *loader = nullptr,
                              QObject *parent = nullptr);
    ~MKMapSnapshotter() override;

    // Starts making the snapshot; the completion, when given, runs once through the event loop.
    void start(Completion completion = nullptr);
    void cancel();

    // True from start until the snapshot has completed, with or without a picture.
    bool isLoading() const { return m_loading; }
    // The snapshot once completed; none when it failed.
    std::shared_ptr<MKMapSnapshot> snapshot() const { return m_snapshot; }
    QString errorText() const { return m_error; }

  signals:
    void finished();

  private:
    void check();
    void complete();
    void fail(const QString &error);

    MKMapSnapshotOptions m_options;
    QPointer<TileLoader> m_loader;
    Viewport m_viewport;
    QList<TileKey> m_needed;
    Completion m_completion;
    QTimer m_deadline;
    bool m_loading = false;
    bool m_started = false;
    std::shared_ptr<MKMapSnapshot> m_snapshot;
    QString m_error;
};
