/*
 * Formats a finite number of degrees as text; NaN and the infinities give an empty string.
 */
#include "metadata/coordinate.h"

#include "platform/framework/Text.h"

#include <cmath>

namespace coordinate
{

QString text(double degrees)
{
    if (!std::isfinite(degrees)) {
        return QString();
    }
    return text::format(degrees, QStringLiteral("####.######"));
}

} // namespace coordinate
