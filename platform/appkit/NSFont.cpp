#include "platform/appkit/NSFont.h"

#include <QApplication>
#include <QFontDatabase>

namespace
{

// Designed sizes count in the same unit as the designed geometry (one point is one pixel at
// scale 1), so they become pixel sizes: text then fits the rectangles it was designed for.
void applySize(QFont &font, double size)
{
    if (size > 0) {
        font.setPixelSize(qMax(1, qRound(size)));
    }
}

QFont chancery()
{
    for (const QString &family :
         {QStringLiteral("Z003"), QStringLiteral("URW Chancery L"), QStringLiteral("TeX Gyre Chorus")}) {
        if (QFontDatabase::hasFamily(family)) {
            QFont font(family);
            font.setItalic(true);
            return font;
        }
    }
    QFont font(QStringLiteral("serif"));
    font.setStyleHint(QFont::Serif);
    font.setItalic(true);
    return font;
}

} // namespace

QFont NSFont::systemFont(double size, bool bold)
{
    QFont font = QApplication::font();
    applySize(font, size);
    font.setBold(bold);
    return font;
}

QFont NSFont::fontWithName(const QString &name, double size, bool bold)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0 ||
        trimmed.startsWith(QLatin1String("SF Pro"), Qt::CaseInsensitive)) {
        return systemFont(size, bold);
    }
    QFont font;
    if (trimmed.compare(QLatin1String("Apple Chancery"), Qt::CaseInsensitive) == 0) {
        font = chancery();
    } else if (QFontDatabase::hasFamily(trimmed)) {
        font = QFont(trimmed);
    } else {
        font = QApplication::font();
    }
    applySize(font, size);
    font.setBold(bold);
    return font;
}
