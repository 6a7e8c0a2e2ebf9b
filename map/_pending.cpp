// Empty definitions of this folder's Window1 methods that are not written yet, so that the whole
// system links while it is being built. Each one is deleted here when its real definition lands.
#include "mainwindow/Window1.h"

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
