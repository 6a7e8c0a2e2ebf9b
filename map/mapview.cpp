#include "mainwindow/Window1.h"

#include "app/BundlePictures.h"
#include "metadata/coordinate.h"
#include "platform/appkit/NSFont.h"
#include "platform/appkit/NSImage.h"
#include "platform/framework/controls/Label.h"
#include "platform/framework/controls/PushButton.h"
#include "platform/framework/controls/SegmentedControl.h"
#include "platform/mapkit/MKMapView.h"
#include "platform/mapkit/MapControl.h"

namespace
{
// Where the map looks before any photo is chosen.
constexpr double initialLatitude = 50.447731;
constexpr double initialLongitude = 30.542721;
} // namespace

void Window1::map_Open(MapControl *control)
{
    mapview = control->mapView();
    mapview->zoomEnabled = true;
    mapview->setMapType(0);
    mapview->showsPointsOfInterest = true;
    mapview->showsBuildings = true;
    mapview->setShowsZoomControls(true);
    mapview->setShowsCompass(true);
    mapview->setShowsScale(true);
    mapview->setRegion(CLLocationCoordinate2DMake(initialLatitude, initialLongitude), false);
}

void Window1::zoomtoregion()
{
    // The map refused the place it was just asked to show: a zoom here would drop the pin on
    // wherever the map happens to be, so the pin request is withdrawn instead.
    if (mapview->refusedLastRegion()) {
        canaddpin = false;
        return;
    }
    const MKCoordinateRegion current = mapview->region();
    const MKCoordinateRegion region =
        MKCoordinateRegionMake(current.center, MKCoordinateSpanMake(latdelta, longdelta));
    // Armed before the zoom, so the region change the zoom causes drops the pin.
    canaddpin = true;
    mapview->setRegion(region, true);
}

void Window1::map_regionDidChangeAnimated(MapControl *, MKMapView *, bool)
{
    if (!canaddpin || !CLLocationCoordinate2DIsValid(mapview->centerCoordinate())) {
        return;
    }
    removepins();
    auto pin = std::make_shared<MKPointAnnotation>(mapview->centerCoordinate());
    mapview->addAnnotation(pin);
    canaddpin = false;
    Pins.push_back(pin);
    if (candoreverse) {
        const CLLocationCoordinate2D centre = mapview->centerCoordinate();
        getgpsinfocoord(centre.latitude, centre.longitude);
    }
}

void Window1::removepins()
{
    for (const auto &pin : Pins) {
        mapview->removeAnnotation(pin);
    }
    Pins.clear();
}

void Window1::centerthemap()
{
    if (Pins.empty()) {
        return;
    }
    const CLLocationCoordinate2D at = Pins.front()->coordinate;
    mapview->setRegion(CLLocationCoordinate2DMake(at.latitude, at.longitude), false);
    zoomtoregion();
}

void Window1::referencemapkitwin() {}

void Window1::centermap_Action(PushButton *)
{
    centerthemap();
}

void Window1::centermap_Open(PushButton *)
{
    // The button's picture is made and not used, as designed; the caption says what it does.
    if (const auto picture = center32()) {
        const NSImage image(picture->image());
        NSImage small = image;
        small.setSize(QSizeF(16, 16));
        small.setIsTemplate(true);
    }
}

void Window1::maptype_Pressed(SegmentedControl *, int segmentIndex)
{
    mapview->setMapType(segmentIndex);
}

void Window1::maptype_Open(SegmentedControl *control)
{
    control->setSegmentFont(NSFont::fontWithName(QStringLiteral("SF Pro Bold"), 12, true));
}

void Window1::map_annotationViewDidChangeDragState(MapControl *, MKMapView *, MKAnnotationView *view, int,
                                                   int)
{
    const CLLocationCoordinate2D at = view->annotation()->coordinate;
    if (!CLLocationCoordinate2DIsValid(at)) {
        return;
    }
    gpslatitude()->setText(coordinate::text(at.latitude));
    gpslongitude()->setText(coordinate::text(at.longitude));
    if (!Pins.empty()) {
        const CLLocationCoordinate2D last = Pins.back()->coordinate;
        getgpsinfocoord(last.latitude, last.longitude);
    }
}

MKAnnotationView *Window1::map_viewForAnnotation(MapControl *, MKMapView *, MKPointAnnotation *)
{
    // No view of our own: the map draws its default pin.
    return nullptr;
}

void Window1::map_MouseMove(MapControl *, int, int) {}
