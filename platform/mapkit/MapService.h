#pragma once

#include <QString>

// The web map service that opens a position: ORVANE_MAPS_URL, by default a service that reads the
// query keys ll (latitude,longitude) and q (the search text), over https because the position is the
// photo's.
QString mapServiceAddress();
