#include "mainwindow/Window1.h"

void Window1::getgpsinfo(std::int64_t)
{
}
