#include "platform/mapkit/MapControl.h"

// Placeholder until the map view lands: an empty widget and no map view.
MapControl::MapControl(const QString &name, QObject *parent) : Control(name, parent), m_widget(new QWidget) {}

MapControl::~MapControl()
{
    if (m_widget && !m_widget->parent()) {
        m_widget->deleteLater();
    }
}

QWidget *MapControl::widget() const
{
    return m_widget;
}

MKMapView *MapControl::mapView() const
{
    return nullptr;
}
