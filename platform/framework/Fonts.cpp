#include "platform/framework/Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <algorithm>

namespace fonts
{

QString family(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QStringLiteral("SF Pro"), Qt::CaseInsensitive) ||
        trimmed.compare(QStringLiteral("System"), Qt::CaseInsensitive) == 0) {
        return QGuiApplication::font().family();
    }
    if (trimmed.compare(QStringLiteral("Apple Chancery"), Qt::CaseInsensitive) == 0) {
        for (const QString &candidate : QFontDatabase::families()) {
            if (candidate.contains(QStringLiteral("Chancery"), Qt::CaseInsensitive)) {
                return candidate;
            }
        }
        return QStringLiteral("serif");
    }
    return trimmed;
}

QFont designed(const QString &name, double points, bool bold)
{
    QFont font = QGuiApplication::font();
    font.setFamily(family(name));
    // Designed sizes count in the same unit as the designed geometry: one point is one pixel.
    if (points > 0) {
        font.setPixelSize(std::max(1, int(points + 0.5)));
    }
    // "SF Pro Bold" names its weight in the family.
    font.setBold(bold || name.contains(QStringLiteral("Bold"), Qt::CaseInsensitive));
    if (name.trimmed().compare(QStringLiteral("Apple Chancery"), Qt::CaseInsensitive) == 0 &&
        !font.family().contains(QStringLiteral("Chancery"), Qt::CaseInsensitive)) {
        font.setItalic(true);
    }
    return font;
}

} // namespace fonts
