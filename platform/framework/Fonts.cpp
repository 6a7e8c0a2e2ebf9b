#include "platform/framework/Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <algorithm>

namespace fonts
{

namespace
{

bool isSystemName(const QString &trimmed)
{
    return trimmed.isEmpty() || trimmed.startsWith(QStringLiteral("SF Pro"), Qt::CaseInsensitive) ||
           trimmed.compare(QStringLiteral("System"), Qt::CaseInsensitive) == 0;
}

bool isChancery(const QString &trimmed)
{
    return trimmed.compare(QStringLiteral("Apple Chancery"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString systemFamily()
{
    // The design was measured in a Helvetica-metric face. Liberation Sans comes first: it has
    // Helvetica's widths with a line height that fits the design's 14-high labels, where Nimbus
    // Sans needs 17. DejaVu Sans, a common desktop default, is about a tenth wider.
    static const QString chosen = [] {
        for (const QString &candidate :
             {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial"),
              QStringLiteral("Helvetica"), QStringLiteral("Nimbus Sans")}) {
            if (QFontDatabase::hasFamily(candidate)) {
                return candidate;
            }
        }
        return QString();
    }();
    return chosen.isEmpty() ? QGuiApplication::font().family() : chosen;
}

QString family(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (isSystemName(trimmed)) {
        return systemFamily();
    }
    if (isChancery(trimmed)) {
        for (const QString &candidate :
             {QStringLiteral("Z003"), QStringLiteral("URW Chancery L"), QStringLiteral("TeX Gyre Chorus")}) {
            if (QFontDatabase::hasFamily(candidate)) {
                return candidate;
            }
        }
        for (const QString &candidate : QFontDatabase::families()) {
            if (candidate.contains(QStringLiteral("Chancery"), Qt::CaseInsensitive)) {
                return candidate;
            }
        }
        return QStringLiteral("serif");
    }
    return QFontDatabase::hasFamily(trimmed) ? trimmed : systemFamily();
}

QFont designed(const QString &name, double points, bool bold)
{
    QFont font = QGuiApplication::font();
    font.setFamily(family(name));
    // Designed sizes count in the same unit as the designed geometry: one point is one pixel.
    font.setPixelSize(points > 0 ? std::max(1, int(points + 0.5)) : kSystemSize);
    // "SF Pro Bold" names its weight in the family.
    font.setBold(bold || name.contains(QStringLiteral("Bold"), Qt::CaseInsensitive));
    // The chancery faces come in an italic cut only; without one an italic serif stands in.
    font.setItalic(isChancery(name.trimmed()));
    font.setStretch(QFont::Unstretched);
    return font;
}

} // namespace fonts
