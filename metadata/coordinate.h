#pragma once

#include <QString>

// The coordinate text: how a latitude or a longitude is shown, whether it comes from the photo
// file or from the map.
namespace coordinate
{

// Decimal degrees rounded to at most six decimals, without trailing zeros, '.' as the decimal
// point, no grouping, "-" in front of a negative value and never "-0". A value that is not finite
// has no text (empty, as for a photo without a position).
QString text(double degrees);

} // namespace coordinate
