/*
 * Supplies the map service address: a non-empty one set at run time wins over the environment
 * variable, whose fallback is the built-in default.
 */
#include "platform/mapkit/MapService.h"

#include <QtGlobal>

namespace
{

QString &chosenAddress()
{
    static QString address;
    return address;
}

} // namespace

QString mapServiceAddress()
{
    if (!chosenAddress().isEmpty()) {
        return chosenAddress();
    }
    return qEnvironmentVariable("ORVANE_MAPS_URL", QStringLiteral("https://maps.google.com/"));
}

void setMapServiceAddress(const QString &address)
{
    chosenAddress() = address;
}
