#include "platform/appkit/NSFont.h"

#include "platform/framework/Fonts.h"

// The framework's designed fonts and these are one rule, so that a control's designed font and
// the font its open handler sets measure alike.
QFont NSFont::systemFont(double size, bool bold)
{
    return fonts::designed(QStringLiteral("System"), size, bold);
}

QFont NSFont::fontWithName(const QString &name, double size, bool bold)
{
    QFont font = fonts::designed(name, size, bold);
    // The weight is the caller's, also for a name such as "SF Pro Bold".
    font.setBold(bold);
    return font;
}
