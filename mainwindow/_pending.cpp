// Empty definitions of the window events that are not written yet, so that the whole system
// links while it is being built. Each one is deleted here when its real definition lands.
#include "mainwindow/Window1.h"

void Window1::Event_Open()
{}

void Window1::Event_Activate()
{}

void Window1::Event_Resized()
{}

void Window1::BevelButton2_Action(PushButton *)
{}

void Window1::BevelButton2_Open(PushButton *)
{}
