#pragma once

#include "platform/corelocation/CLLocationCoordinate2D.h"

#include <QObject>
#include <QString>

#include <memory>

// A point on the map with an optional title and subtitle.
class MKPointAnnotation
{
  public:
    MKPointAnnotation() = default;
    explicit MKPointAnnotation(const CLLocationCoordinate2D &coordinate) : coordinate(coordinate) {}

    CLLocationCoordinate2D coordinate;
    QString title;
    QString subtitle;
};

// The drag states of an annotation view, as the delegate reports them.
enum MKAnnotationViewDragState {
    MKAnnotationViewDragStateNone = 0,
    MKAnnotationViewDragStateStarting = 1,
    MKAnnotationViewDragStateDragging = 2,
    MKAnnotationViewDragStateCanceling = 3,
    MKAnnotationViewDragStateEnding = 4,
};

// How the map shows one annotation. The default view is a pin whose tip marks the coordinate.
// The map view becomes the parent of a view it is handed without one.
class MKAnnotationView : public QObject
{
    Q_OBJECT
  public:
    explicit MKAnnotationView(MKPointAnnotation *annotation, QObject *parent = nullptr)
        : QObject(parent), m_annotation(annotation)
    {
    }

    MKPointAnnotation *annotation() const { return m_annotation; }
    bool draggable = false;
    int dragState = MKAnnotationViewDragStateNone;

  private:
    MKPointAnnotation *m_annotation;
};
