/*
 * Shows a tile map with pins and turns setters, mouse, wheel and pinch input into changes of one
 * current viewport, m_view. Setters and zooming derive a new viewport from target() and pass it to
 * setViewport(), which jumps there or animates from m_from to m_to; a mouse pan writes m_view
 * directly. Painting draws m_view and asks the loader for the tiles it lacked, and a finished tile
 * triggers the next paint. Reports to the delegate are held back by m_pendingReport, the settle
 * timer or the animation, so that a run of changes ends in one report.
 */
#include "platform/mapkit/MKMapView.h"

#include "platform/mapkit/MapRenderer.h"
#include "platform/mapkit/TileLoader.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QWheelEvent>

#include <cmath>

namespace
{

// The zoom before anyone sets a region: a town and its surroundings.
constexpr double initialZoom = 11.0;
// Quiet time after the last wheel or pinch step before the change is reported.
constexpr int gestureSettleMs = 250;
// In pixels, across plus down: 2 right and 1 down already makes a pan.
constexpr double dragThreshold = 3.0;

// Map x repeats every 1.0, so the way across the seam may be shorter: from 0.95 to 0.05 the plain
// difference is -0.9, rounding takes away -1, and the result is 0.1 eastwards.
double shortestDelta(double from, double to)
{
    double d = to - from;
    d -= std::round(d);
    return d;
}

} // namespace

MKMapView::MKMapView(QWidget *parent, TileLoader *loader)
    : QWidget(parent), m_loader(loader ? loader : TileLoader::shared())
{
    // Without tracking, moves arrive only while a button is down and mouseMoved would miss plain
    // hovering.
    setMouseTracking(true);
    // Qt no longer clears the background, so the painting has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    setMinimumSize(32, 32);
    m_view.center = MapProjection::toMapPoint({0.0, 0.0});
    m_view.zoom = initialZoom;
    m_view.size = size();

    m_animation.setDuration(animationMs);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double t = value.toDouble();
        Viewport v = m_to;
        // The size comes from the present view, so a resize during the animation is kept.
        v.size = m_view.size;
        v.zoom = m_from.zoom + (m_to.zoom - m_from.zoom) * t;
        const double dx = shortestDelta(m_from.center.x(), m_to.center.x());
        v.center = QPointF(m_from.center.x() + dx * t,
                           m_from.center.y() + (m_to.center.y() - m_from.center.y()) * t);
        // The short way can leave the 0 to 1 range, as in 0.95 + 0.1 = 1.05.
        v.normalise();
        m_view = v;
        update();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        // The end point is copied rather than left as interpolated, because centerCoordinate()
        // looks for exactly the point that centreGiven() stored.
        m_view.center = m_to.center;
        m_view.zoom = m_to.zoom;
        update();
        report(true);
    });

    m_gestureSettle.setSingleShot(true);
    m_gestureSettle.setInterval(gestureSettleMs);
    connect(&m_gestureSettle, &QTimer::timeout, this, [this] { report(false); });

    if (m_loader) {
        // A shared loader also signals tiles that others asked for; those cost a repaint too.
        connect(m_loader, &TileLoader::tileFinished, this, [this] { update(); });
    }
}

MKMapView::~MKMapView()
{
    if (m_loader) {
        m_loader->forget(this);
    }
}

void MKMapView::setMapType(int type)
{
    // Any unknown number becomes Standard.
    m_mapType = (type == Satellite || type == Hybrid) ? type : Standard;
    update();
}

void MKMapView::setShowsZoomControls(bool on)
{
    m_showsZoomControls = on;
    update();
}

void MKMapView::setShowsCompass(bool on)
{
    m_showsCompass = on;
    update();
}

void MKMapView::setShowsScale(bool on)
{
    m_showsScale = on;
    update();
}

// Changes build on where the map is heading, not on the frame in between, so two quick clicks on a
// zoom button add up to two levels instead of the second starting half-way.
Viewport MKMapView::target() const
{
    Viewport v = isAnimating() ? m_to : m_view;
    v.size = m_view.size;
    return v;
}

Viewport MKMapView::viewport() const
{
    return m_view;
}

MKCoordinateRegion MKMapView::region() const
{
    MKCoordinateRegion r = target().region();
    r.center = centerCoordinate();
    return r;
}

CLLocationCoordinate2D MKMapView::centerCoordinate() const
{
    const Viewport t = target();
    // Compared number by number because QPointF's own == is approximate. A pan makes the match
    // fail by itself, so m_given needs no clearing.
    if (m_given && m_given->point.x() == t.center.x() && m_given->point.y() == t.center.y()) {
        return m_given->coordinate;
    }
    return t.centerCoordinate();
}

void MKMapView::centreGiven(const CLLocationCoordinate2D &coordinate, const QPointF &point)
{
    m_given = GivenCentre{coordinate, point};
}

void MKMapView::setRegion(const MKCoordinateRegion &region, bool animated)
{
    const MKCoordinateSpan &span = region.span;
    // Refused before setViewport(), so an animation already under way carries on.
    if (!CLLocationCoordinate2DIsValid(region.center) || !std::isfinite(span.latitudeDelta) ||
        !std::isfinite(span.longitudeDelta)) {
        m_refusedLastRegion = true;
        return;
    }
    QSize fitIn = m_view.size;
    // A view without an area gives nothing to fit into; 256 by 256 stands in for the calculation,
    // and the real size is put back afterwards.
    if (fitIn.isEmpty()) {
        fitIn = QSize(256, 256);
    }
    Viewport next = Viewport::fitting(region, fitIn);
    next.size = m_view.size;
    setViewport(next, animated);
    // Recorded after the change but still ahead of its report, which comes later through the event
    // loop or at the animation's end.
    centreGiven(region.center, next.center);
}

void MKMapView::setRegion(const CLLocationCoordinate2D &center, bool animated)
{
    // region() reads the target, so repeated calls on one place shrink the span step by step, even
    // during an animation: 1 degree, about 0.9, about 0.81.
    MKCoordinateSpan span = region().span;
    span.latitudeDelta *= 0.9;
    span.longitudeDelta *= 0.9;
    setRegion(MKCoordinateRegionMake(center, span), animated);
}

void MKMapView::setCenterCoordinate(const CLLocationCoordinate2D &center, bool animated)
{
    if (!CLLocationCoordinate2DIsValid(center)) {
        m_refusedLastRegion = true;
        return;
    }
    Viewport next = target();
    next.center = MapProjection::toMapPoint(center);
    next.normalise();
    setViewport(next, animated);
    // The point is taken after normalise(), as that is the value the viewport holds.
    centreGiven(center, next.center);
}

// Common path for setters and zooming. It first silences the running animation and the settle
// timer, since the new change takes over their reporting. Only centre and zoom are taken from
// next; the size stays with resizeEvent().
void MKMapView::setViewport(const Viewport &next, bool animated)
{
    m_refusedLastRegion = false;
    stopAnimation();
    m_gestureSettle.stop();
    if (animated) {
        // This change reports when it ends, for any change still waiting to be reported as well.
        m_pendingReport = false;
        // Starts from what is on screen, so interrupting an animation causes no jump.
        m_from = m_view;
        m_to = next;
        m_animation.start();
        return;
    }
    const bool changed = next.center != m_view.center || next.zoom != m_view.zoom;
    m_view.center = next.center;
    m_view.zoom = next.zoom;
    update();
    // One queued call serves several changes made in the same turn of the event loop.
    if (changed && !m_pendingReport) {
        m_pendingReport = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked again on arrival: a drag, a zoom gesture or an animated change may have
                // taken over the report in the meantime.
                if (m_pendingReport) {
                    m_pendingReport = false;
                    report(false);
                }
            },
            Qt::QueuedConnection);
    }
}

// Leaves m_view at the last frame shown, from where the next change goes on.
void MKMapView::stopAnimation()
{
    if (isAnimating()) {
        // A superseded animation does not report; whatever replaces it does.
        m_animation.blockSignals(true);
        m_animation.stop();
        m_animation.blockSignals(false);
    }
}

void MKMapView::report(bool animated)
{
    // Calling an empty std::function throws, hence the test. The delegate hears of the change
    // before the signal's listeners.
    if (regionDidChangeAnimated) {
        regionDidChangeAnimated(this, animated);
    }
    emit regionChanged(animated);
}

// Has to run after setViewport(), which stops the timer and may queue a report. Each step restarts
// the countdown, so wheel steps 100 ms apart give one report, 250 ms after the last.
void MKMapView::userChanged()
{
    m_pendingReport = false;
    m_gestureSettle.start();
}

void MKMapView::zoomBy(double delta, const QPointF &at, bool animated)
{
    if (!zoomEnabled) {
        return;
    }
    // A delta of 1 is one zoom level and a negative one zooms out, with the point at as the fixed
    // point.
    Viewport next = target();
    next.zoomAround(delta, at);
    setViewport(next, animated);
    if (!animated) {
        userChanged();
    }
}

void MKMapView::addAnnotation(const std::shared_ptr<MKPointAnnotation> &annotation)
{
    if (!annotation) {
        return;
    }
    for (const Entry &e : m_entries) {
        // Duplicates are told by object, not by place; two annotations on one coordinate are both
        // kept.
        if (e.annotation == annotation) {
            return;
        }
    }
    Entry entry{annotation, nullptr};
    if (viewForAnnotationHandler) {
        // The annotation is not listed yet here, so viewForAnnotation() gives null for it inside
        // the handler.
        entry.view = viewForAnnotationHandler(this, annotation.get());
    }
    if (!entry.view) {
        entry.view = new MKAnnotationView(annotation.get(), this);
    } else if (!entry.view->parent()) {
        // A view that already has another parent keeps it, and removeAnnotation() then leaves its
        // deletion to that parent.
        entry.view->setParent(this);
    }
    m_entries.push_back(std::move(entry));
    update();
}

void MKMapView::removeAnnotation(const std::shared_ptr<MKPointAnnotation> &annotation)
{
    removeAnnotation(annotation.get());
}

void MKMapView::removeAnnotation(MKPointAnnotation *annotation)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->annotation.get() == annotation) {
            if (it->view && it->view->parent() == this) {
                // Deferred, because the removal may come from a drag callback that still holds the
                // view.
                it->view->deleteLater();
            }
            if (m_dragging == annotation) {
                // m_dragging is a plain pointer and erasing the entry may free the annotation.
                m_dragging = nullptr;
            }
            m_entries.erase(it);
            update();
            return;
        }
    }
}

std::vector<std::shared_ptr<MKPointAnnotation>> MKMapView::annotations() const
{
    std::vector<std::shared_ptr<MKPointAnnotation>> list;
    for (const Entry &e : m_entries) {
        list.push_back(e.annotation);
    }
    return list;
}

// Null for an annotation that is not listed and also when its view has been destroyed elsewhere.
MKAnnotationView *MKMapView::viewForAnnotation(MKPointAnnotation *annotation) const
{
    for (const Entry &e : m_entries) {
        if (e.annotation.get() == annotation) {
            return e.view;
        }
    }
    return nullptr;
}

QPointF MKMapView::pointForCoordinate(const CLLocationCoordinate2D &coordinate) const
{
    // Uses the frame on screen, not the animation's target, so points agree with what the user
    // sees.
    return m_view.toScreen(MapProjection::toMapPoint(coordinate));
}

CLLocationCoordinate2D MKMapView::coordinateForPoint(const QPointF &point) const
{
    return MapProjection::toCoordinate(m_view.toMapPoint(point));
}

void MKMapView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    MapScene scene;
    scene.viewport = m_view;
    scene.mapType = m_mapType;
    scene.showsCompass = m_showsCompass;
    scene.showsScale = m_showsScale;
    scene.showsZoomControls = m_showsZoomControls;
    for (const Entry &e : m_entries) {
        scene.pins.push_back(e.annotation->coordinate);
    }
    const QList<TileKey> missing = MapRenderer::paint(painter, scene, m_loader);
    if (m_loader) {
        // Asked after each paint, so the request follows the map as it moves.
        m_loader->request(this, missing);
    }
}

void MKMapView::resizeEvent(QResizeEvent *event)
{
    // The centre and the zoom stay; the region grows or shrinks with the view.
    m_view.size = size();
    // Both ends of a running animation get the new size too.
    m_from.size = size();
    m_to.size = size();
    QWidget::resizeEvent(event);
}

MKMapView::Entry *MKMapView::pinAt(const QPointF &point)
{
    // Searched from the back, so of overlapping pins the one added last is picked. The pointer
    // returned holds until m_entries changes.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->view && it->view->draggable &&
            MapRenderer::pinRect(pointForCoordinate(it->annotation->coordinate)).contains(point)) {
            return &*it;
        }
    }
    return nullptr;
}

void MKMapView::setDragState(MKPointAnnotation *annotation, int state)
{
    // Looked up each time: the delegate may have removed the annotation meanwhile.
    MKAnnotationView *view = viewForAnnotation(annotation);
    if (!view) {
        return;
    }
    const int old = view->dragState;
    // Stored before the callback, so a delegate that reads the view finds the new state.
    view->dragState = state;
    if (annotationViewDidChangeDragState) {
        annotationViewDidChangeDragState(this, view, state, old);
    }
}

void MKMapView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF at = event->position();
    // The buttons come before the pins, so a pin beneath one cannot be grabbed. These returns
    // leave m_pressAt unset, and a move that began on a button does not pan.
    if (m_showsZoomControls && zoomEnabled) {
        const QPointF centre(width() / 2.0, height() / 2.0);
        if (MapRenderer::zoomInRect(size()).contains(at)) {
            zoomBy(1.0, centre, true);
            return;
        }
        if (MapRenderer::zoomOutRect(size()).contains(at)) {
            zoomBy(-1.0, centre, true);
            return;
        }
    }
    if (Entry *pin = pinAt(at)) {
        // pin is not used after this, as the first callback may change m_entries. If it removes
        // the annotation, m_dragging becomes null and the second call finds no view.
        m_dragging = pin->annotation.get();
        setDragState(m_dragging, MKAnnotationViewDragStateStarting);
        setDragState(m_dragging, MKAnnotationViewDragStateDragging);
        return;
    }
    m_pressAt = at;
    m_lastMouse = at;
    m_panned = false;
}

void MKMapView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    if (mouseMoved) {
        mouseMoved(this, static_cast<int>(at.x()), static_cast<int>(at.y()));
    }
    if (m_dragging) {
        for (Entry &e : m_entries) {
            if (e.annotation.get() == m_dragging) {
                // The pin's tip follows the pointer, even with scrolling turned off.
                e.annotation->coordinate = coordinateForPoint(at);
                update();
            }
        }
        return;
    }
    if (!m_pressAt || !(event->buttons() & Qt::LeftButton) || !scrollEnabled) {
        return;
    }
    // m_lastMouse stays at the press point until the threshold is passed, so the first step makes
    // up for it: pressed at x 100, 102 is ignored and 104 moves the map by 4.
    if (!m_panned && (at - *m_pressAt).manhattanLength() < dragThreshold) {
        return;
    }
    if (!m_panned) {
        // Done when the pan starts, not at the press, so a mere click leaves an animation running.
        stopAnimation();
        m_panned = true;
    }
    const QPointF delta = at - m_lastMouse;
    m_lastMouse = at;
    Viewport next = m_view;
    // Dragging right moves the centre left, hence the minus. The division turns pixels into map
    // units: with worldPixels() at 1000, 50 pixels are 0.05.
    next.center -= delta / m_view.worldPixels();
    next.normalise();
    m_view.center = next.center;
    // The release reports the whole pan.
    m_pendingReport = false;
    m_refusedLastRegion = false;
    update();
}

void MKMapView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (m_dragging) {
        MKPointAnnotation *dragged = m_dragging;
        // Cleared before the callbacks, so the drag is over by the time the delegate hears of it.
        m_dragging = nullptr;
        setDragState(dragged, MKAnnotationViewDragStateEnding);
        setDragState(dragged, MKAnnotationViewDragStateNone);
        return;
    }
    // Saved first, so the pan state is reset before the delegate runs. A click without a pan
    // reports nothing.
    const bool panned = m_panned;
    m_pressAt.reset();
    m_panned = false;
    if (panned) {
        report(false);
    }
}

void MKMapView::wheelEvent(QWheelEvent *event)
{
    const QPoint steps = event->angleDelta();
    if (!zoomEnabled || steps.y() == 0) {
        // Sideways scrolling, or any while zooming is off, is left to the parent widget.
        event->ignore();
        return;
    }
    // One notch (120) zooms by half a level, around the point under the pointer.
    zoomBy(steps.y() / 240.0, event->position(), false);
    event->accept();
}

bool MKMapView::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture && zoomEnabled) {
            // The value is a relative change: 0.25 gives log2(1.25), about 0.32 levels. The floor
            // of 0.1 keeps the logarithm finite at -1 and below and limits one step to about 3.3
            // levels out.
            zoomBy(std::log2(std::max(0.1, 1.0 + gesture->value())), gesture->position(), false);
            return true;
        }
    } else if (event->type() == QEvent::Gesture) {
        auto *gestures = static_cast<QGestureEvent *>(event);
        if (auto *pinch = static_cast<QPinchGesture *>(gestures->gesture(Qt::PinchGesture))) {
            if (zoomEnabled && pinch->scaleFactor() > 0.0) {
                // scaleFactor() counts from the previous step, so the steps add up: 2 zooms in one
                // level, 0.5 zooms out one. The centre point is in screen coordinates and has to
                // be mapped into the view.
                zoomBy(std::log2(pinch->scaleFactor()), mapFromGlobal(pinch->centerPoint().toPoint()), false);
            }
            // Accepted even when zooming is off, so the pinch does not go on to a parent.
            gestures->accept(pinch);
            return true;
        }
    }
    return QWidget::event(event);
}
