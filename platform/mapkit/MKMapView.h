#pragma once

#include "platform/mapkit/MKAnnotation.h"
#include "platform/mapkit/MKGeometry.h"
#include "platform/mapkit/MapProjection.h"
#include "platform/mapkit/TileLoader.h"

#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A raster tile map in Web Mercator with continuous zoom. It handles the user's gestures and the
// animations; the drawing is MapRenderer's and the tiles are TileLoader's.
//
// Region changes are reported through regionDidChangeAnimated: an animated change when its
// animation ends (always, also when the region was already the one asked for); a change set
// without animation through the event loop, unless an animated change supersedes it first; a drag
// when the button is released; wheel and pinch zooming once the gesture pauses.
class MKMapView : public QWidget
{
    Q_OBJECT
  public:
    // Map types: 0 standard, 1 satellite, 2 hybrid.
    enum MapType { Standard = 0, Satellite = 1, Hybrid = 2 };
    static constexpr int animationMs = 330;

    explicit MKMapView(QWidget *parent = nullptr, TileLoader *loader = nullptr);
    ~MKMapView() override;

    bool zoomEnabled = true;
    bool scrollEnabled = true;
    // Raster tiles carry their own points of interest and buildings; kept for the callers.
    bool showsPointsOfInterest = true;
    bool showsBuildings = true;

    int mapType() const { return m_mapType; }
    void setMapType(int type);
    bool showsZoomControls() const { return m_showsZoomControls; }
    void setShowsZoomControls(bool on);
    bool showsCompass() const { return m_showsCompass; }
    void setShowsCompass(bool on);
    bool showsScale() const { return m_showsScale; }
    void setShowsScale(bool on);

    // The region on show; while an animation runs, the one it is heading for.
    MKCoordinateRegion region() const;
    CLLocationCoordinate2D centerCoordinate() const;
    // Fits the region to the view: the whole region is shown, as large as it fits (see Viewport).
    // A region whose centre is not on the globe, or whose span is not a finite size, is refused:
    // the map stays where it is and reports no change.
    void setRegion(const MKCoordinateRegion &region, bool animated);
    // Centres on the coordinate and keeps the current span times 0.9, so each centring zooms in
    // a little.
    void setRegion(const CLLocationCoordinate2D &center, bool animated);
    void setCenterCoordinate(const CLLocationCoordinate2D &center, bool animated);
    // Whether the last region or centre asked for was refused and nothing has moved the map since,
    // so that the map does not show the place its caller meant.
    bool refusedLastRegion() const { return m_refusedLastRegion; }

    void addAnnotation(const std::shared_ptr<MKPointAnnotation> &annotation);
    void removeAnnotation(const std::shared_ptr<MKPointAnnotation> &annotation);
    void removeAnnotation(MKPointAnnotation *annotation);
    std::vector<std::shared_ptr<MKPointAnnotation>> annotations() const;
    MKAnnotationView *viewForAnnotation(MKPointAnnotation *annotation) const;

    // The current picture state, and where a coordinate is drawn in the view.
    Viewport viewport() const;
    QPointF pointForCoordinate(const CLLocationCoordinate2D &coordinate) const;
    CLLocationCoordinate2D coordinateForPoint(const QPointF &point) const;
    bool isAnimating() const { return m_animation.state() == QAbstractAnimation::Running; }
    TileLoader *tileLoader() const { return m_loader; }

    // The delegate.
    std::function<void(MKMapView *, bool animated)> regionDidChangeAnimated;
    std::function<void(MKMapView *, MKAnnotationView *, int newState, int oldState)>
        annotationViewDidChangeDragState;
    std::function<MKAnnotationView *(MKMapView *, MKPointAnnotation *)> viewForAnnotationHandler;
    std::function<void(MKMapView *, int x, int y)> mouseMoved;

  signals:
    // Raised with every report to the delegate.
    void regionChanged(bool animated);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

  private:
    struct Entry {
        std::shared_ptr<MKPointAnnotation> annotation;
        QPointer<MKAnnotationView> view;
    };

    Viewport target() const;
    void setViewport(const Viewport &next, bool animated);
    void stopAnimation();
    void report(bool animated);
    void userChanged();
    void zoomBy(double delta, const QPointF &at, bool animated);
    void setDragState(MKPointAnnotation *annotation, int state);
    Entry *pinAt(const QPointF &point);

    // The coordinate the map was last centred on and the map point that shows it. While the map
    // stays on that point its centre reads back as the coordinate it was given, not as the
    // projection's round trip of it (which drifts in the last digits and clamps near the poles).
    struct GivenCentre {
        CLLocationCoordinate2D coordinate;
        QPointF point;
    };
    void centreGiven(const CLLocationCoordinate2D &coordinate, const QPointF &point);

    QPointer<TileLoader> m_loader;
    std::optional<GivenCentre> m_given;
    bool m_refusedLastRegion = false;
    Viewport m_view;
    Viewport m_from;
    Viewport m_to;
    QVariantAnimation m_animation;
    QTimer m_gestureSettle;
    bool m_pendingReport = false;
    int m_mapType = Standard;
    bool m_showsZoomControls = false;
    bool m_showsCompass = false;
    bool m_showsScale = false;
    std::vector<Entry> m_entries;

    std::optional<QPointF> m_pressAt;
    QPointF m_lastMouse;
    bool m_panned = false;
    MKPointAnnotation *m_dragging = nullptr;
};
