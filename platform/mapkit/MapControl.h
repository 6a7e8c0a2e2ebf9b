#pragma once

#include "platform/framework/Control.h"
#include "platform/framework/controls/ControlView.h"

#include <functional>
#include <memory>

class MKMapView;
class MKAnnotationView;
class MKPointAnnotation;
class TileLoader;

// The control that hosts the map view in a window, forwarding the map's delegate events.
class MapControl : public Control
{
    Q_OBJECT
  public:
    explicit MapControl(const QString &name, QObject *parent = nullptr);
    // With a tile loader of the caller's (tests and offline use); none means the shared one.
    MapControl(const QString &name, TileLoader *loader, QObject *parent = nullptr);
    ~MapControl() override;

    QWidget *widget() const override;
    MKMapView *mapView() const;

    std::function<void(MKMapView *, bool animated)> regionDidChangeAnimated;
    std::function<void(MKMapView *, MKAnnotationView *, int newState, int oldState)>
        annotationViewDidChangeDragState;
    std::function<MKAnnotationView *(MKMapView *, MKPointAnnotation *)> viewForAnnotation;
    std::function<void(int x, int y)> MouseMove;

  private:
    ControlView<MKMapView> m_view;
};
