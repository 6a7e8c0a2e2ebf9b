#pragma once

#include <QFont>
#include <QString>

// Fonts by their designed names. "SF Pro" is the desktop's UI font here; "Apple Chancery" is a
// chancery face when one is installed (URW's Z003), else an italic serif. Sizes are in designed
// points, one pixel each at scale 1; a size of 0 means the platform's default size.
class NSFont
{
  public:
    static QFont fontWithName(const QString &name, double size, bool bold = false);
    static QFont systemFont(double size, bool bold = false);
};
