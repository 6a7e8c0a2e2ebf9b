#pragma once

#include <QFont>
#include <QString>

namespace fonts
{

// The font of a designed name, size and weight. "SF Pro" (and "System", or no name) is the
// desktop's UI font; a size of 0 keeps the desktop's UI size. Sizes are points of the design,
// where a point is a pixel, as the designed geometry counts.
QFont designed(const QString &name, double points = 0, bool bold = false);

// The family that stands in for a designed family name here.
QString family(const QString &name);

} // namespace fonts
