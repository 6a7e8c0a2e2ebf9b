// Empty definitions of this folder's Window1 methods that are not written yet, so that the whole
// system links while it is being built. Each one is deleted here when its real definition lands.
#include "mainwindow/Window1.h"

void Window1::centermap_Action(PushButton *)
{}

void Window1::centermap_Open(PushButton *)
{}

void Window1::map_annotationViewDidChangeDragState(MapControl *, MKMapView *, MKAnnotationView *, int, int)
{}

void Window1::map_regionDidChangeAnimated(MapControl *, MKMapView *, bool)
{}

MKAnnotationView * Window1::map_viewForAnnotation(MapControl *, MKMapView *, MKPointAnnotation *)
{ return nullptr; }

void Window1::map_MouseMove(MapControl *, int, int)
{}

void Window1::map_Open(MapControl *)
{}

void Window1::maptype_Pressed(SegmentedControl *, int)
{}

void Window1::maptype_Open(SegmentedControl *)
{}

void Window1::openmapbtn_Action(PushButton *)
{}

void Window1::openmapbtn_Open(PushButton *)
{}

void Window1::btnSpeak_Action(PushButton *)
{}

void Window1::btnSpeak_Open(PushButton *)
{}

void Window1::btnshare_Action(PushButton *)
{}

void Window1::btnshare_Open(PushButton *)
{}

void Window1::zoomtoregion()
{}

void Window1::removepins()
{}

void Window1::getgpsinfocoord(double, double)
{}

void Window1::centerthemap()
{}

void Window1::referencemapkitwin()
{}
