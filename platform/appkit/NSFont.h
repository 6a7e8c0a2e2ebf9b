#pragma once

#include <QFont>
#include <QString>

// Fonts by their designed names. "SF Pro" is a Helvetica-metric face here (see fonts::designed);
// "Apple Chancery" is a chancery face when one is installed (URW's Z003), else an italic serif.
// Sizes are in designed points, one pixel each at scale 1; a size of 0 means the platform's
// default size, the design's fixed system size.
class NSFont
{
  public:
    static QFont fontWithName(const QString &name, double size, bool bold = false);
    static QFont systemFont(double size, bool bold = false);
};
