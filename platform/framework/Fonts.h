#pragma once

#include <QFont>
#include <QString>

namespace fonts
{

// The size that the design calls the system size. The windows have a fixed, designed geometry, so
// it is a fixed size of the design rather than the desktop's font size: at 12 the longest long
// date of the English locales fits its label, and a line fits the 14-high labels.
constexpr int kSystemSize = 12;

// The font of a designed name, size and weight. "SF Pro" (and "System", or no name) is a
// Helvetica-metric face, whatever the desktop's font is; a size of 0 is the designed system size.
// Sizes are points of the design, where a point is a pixel, as the designed geometry counts.
QFont designed(const QString &name, double points = 0, bool bold = false);

// The family that stands in for a designed family name here.
QString family(const QString &name);

// The family that stands in for "SF Pro": the first installed Helvetica-metric face, else the
// desktop's UI family.
QString systemFamily();

} // namespace fonts
