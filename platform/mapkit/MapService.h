#pragma once

#include <QString>

// The web map service that opens a position: the root of a service that reads the query keys ll
// (latitude,longitude) and q (the search text), over https because the position is the photo's.
// ORVANE_MAPS_URL replaces the default when set at start.
QString mapServiceAddress();

// Puts another service in place of the default and the environment's (tests, other services);
// an empty address goes back to them. Settings are changed here and not through the environment,
// which threads of the libraries read at any time.
void setMapServiceAddress(const QString &address);
