#pragma once

#include "platform/corelocation/CLGeocoder.h"

#include <QString>

// Receives the answers of reverse geocoding and writes place, address and country of the detail
// display from the first placemark. It carries no state: every request passes the same object.
class clreversegeocodercomplete : public CLGeocoderCompletionHandler
{
  public:
    void Event_Completed(CLGeocoder *geocoder, const std::vector<CLPlacemark> &placemarks,
                         const std::optional<CLError> &error, const QVariant &tag) override;

    // The address line of a placemark: the parts it has, in street-to-country order.
    static QString composeaddress(const CLPlacemark &placemark);
};
