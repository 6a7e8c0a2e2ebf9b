#include "platform/mapkit/MapControl.h"

#include "platform/mapkit/MKMapView.h"

MapControl::MapControl(const QString &name, QObject *parent) : MapControl(name, nullptr, parent) {}

MapControl::MapControl(const QString &name, TileLoader *loader, QObject *parent) : Control(name, parent)
{
    auto *view = new MKMapView(nullptr, loader);
    view->setObjectName(name);
    m_widget = view;
    // The slots are read at each event, so handlers bound after construction take effect.
    view->regionDidChangeAnimated = [this](MKMapView *map, bool animated) {
        if (regionDidChangeAnimated) {
            regionDidChangeAnimated(map, animated);
        }
    };
    view->annotationViewDidChangeDragState = [this](MKMapView *map, MKAnnotationView *v, int newState,
                                                    int oldState) {
        if (annotationViewDidChangeDragState) {
            annotationViewDidChangeDragState(map, v, newState, oldState);
        }
    };
    view->viewForAnnotationHandler = [this](MKMapView *map,
                                            MKPointAnnotation *annotation) -> MKAnnotationView * {
        return viewForAnnotation ? viewForAnnotation(map, annotation) : nullptr;
    };
    view->mouseMoved = [this](MKMapView *, int x, int y) {
        if (MouseMove) {
            MouseMove(x, y);
        }
    };
}

MapControl::~MapControl()
{
    if (m_widget) {
        auto *view = static_cast<MKMapView *>(m_widget.data());
        // The view may outlive the control inside its window; it must not call back into it.
        view->regionDidChangeAnimated = nullptr;
        view->annotationViewDidChangeDragState = nullptr;
        view->viewForAnnotationHandler = nullptr;
        view->mouseMoved = nullptr;
        if (!view->parent()) {
            view->deleteLater();
        }
    }
}

QWidget *MapControl::widget() const
{
    return m_widget;
}

MKMapView *MapControl::mapView() const
{
    return static_cast<MKMapView *>(m_widget.data());
}
