#pragma once

#include "platform/corelocation/CLGeocoder.h"

// Receives the answers of forward geocoding and centres the map on the first place found. No
// request of the application uses it yet.
class clgeocodercomplete : public CLGeocoderCompletionHandler
{
  public:
    void Event_Completed(CLGeocoder *geocoder, const std::vector<CLPlacemark> &placemarks,
                         const std::optional<CLError> &error, const QVariant &tag) override;
};
