/*
 * Connects a map view to handlers stored on the control. The constructor installs four lambdas on
 * the view, each capturing this; when the view fires one, it looks up the matching handler, does
 * nothing if that is empty, and otherwise passes the arguments through events::deliver. The
 * destructor undoes this wiring.
 */
#include "platform/mapkit/MapControl.h"

#include "platform/framework/EventDelivery.h"
#include "platform/mapkit/MKMapView.h"

MapControl::MapControl(const QString &name, QObject *parent) : MapControl(name, nullptr, parent) {}

MapControl::MapControl(const QString &name, TileLoader *loader, QObject *parent)
    : Control(name, parent), m_view(new MKMapView(nullptr, loader), name)
{
    MKMapView *view = m_view;
    // The slots are read at each event, so handlers bound after construction take effect.
    view->regionDidChangeAnimated = [this](MKMapView *map, bool animated) {
        if (regionDidChangeAnimated) {
            events::deliver("the map's region change", regionDidChangeAnimated, map, animated);
        }
    };
    view->annotationViewDidChangeDragState = [this](MKMapView *map, MKAnnotationView *v, int newState,
                                                    int oldState) {
        if (annotationViewDidChangeDragState) {
            events::deliver("the map's pin drag", annotationViewDidChangeDragState, map, v, newState, oldState);
        }
    };
    view->viewForAnnotationHandler = [this](MKMapView *map,
                                            MKPointAnnotation *annotation) -> MKAnnotationView * {
        // This relay's result goes back to the view, so an unset handler has to answer something:
        // it answers nullptr.
        return viewForAnnotation ? events::deliver("the map's pin view", viewForAnnotation, map, annotation)
                                 : nullptr;
    };
    view->mouseMoved = [this](MKMapView *, int x, int y) {
        if (MouseMove) {
            events::deliver("the map's mouse move", MouseMove, x, y);
        }
    };
}

MapControl::~MapControl()
{
    // The view may outlive the control inside its window; it must not call back into it.
    if (m_view) {
        // These four resets mirror the four assignments in the constructor. A relay added there
        // needs its reset here, or the view would keep a lambda holding a dangling this.
        m_view->regionDidChangeAnimated = nullptr;
        m_view->annotationViewDidChangeDragState = nullptr;
        m_view->viewForAnnotationHandler = nullptr;
        m_view->mouseMoved = nullptr;
    }
}

QWidget *MapControl::widget() const
{
    return m_view;
}

MKMapView *MapControl::mapView() const
{
    return m_view;
}
