#pragma once

#include "platform/corelocation/CLLocation.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// One answer of the geocoder. Every text is empty when the source does not know it; the offline
// gazetteer knows the place, its state and its country only.
struct CLPlacemark {
    QString name;
    QString subLocality;
    QString subThoroughfare; // street number
    QString thoroughfare;    // street
    QString locality;
    QString administrativeArea;
    QString postalCode;
    QString country;
    QString ISOcountryCode;
    QVariantMap addressDictionary; // "City", "State", "Country", "CountryCode" where known
    std::optional<CLLocation> location;
};
