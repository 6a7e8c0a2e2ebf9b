/*
 * Prepares scaling before creating the Qt application, then returns _Main's exit code.
 */
#include "app/startup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    startup::prepareRuntime();
    QApplication runtime(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    return startup::_Main();
}
