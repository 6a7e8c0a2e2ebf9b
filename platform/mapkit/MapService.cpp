#include "platform/mapkit/MapService.h"

#include <QtGlobal>

QString mapServiceAddress()
{
    return qEnvironmentVariable("ORVANE_MAPS_URL", QStringLiteral("https://maps.google.com/maps"));
}
