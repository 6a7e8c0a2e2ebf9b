// Empty definitions of the window events that are not written yet, so that the whole system
// links while it is being built. Each one is deleted here when its real definition lands.
#include "mainwindow/Window1.h"
