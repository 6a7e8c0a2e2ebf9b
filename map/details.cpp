/*
 * Builds the map link and the shared text purely from the arguments, without touching a control,
 * so callers read the labels first and pass their text in.
 */
#include "map/details.h"

#include "platform/framework/Text.h"

namespace details
{

// Latitude 50.4, longitude 30.5 and place "A & B" end the link with ?ll=50.4,30.5&q=A%20%26%20B.
QUrl mapsLink(const QString &address, const QString &latitude, const QString &longitude, const QString &place)
{
    // The service is asked at its root, whatever path the address carries.
    const QUrl service(address, QUrl::StrictMode);
    // The trailing slash is stripped because the next step adds its own.
    const QByteArray root = service.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                                             QUrl::StripTrailingSlash)
                                .toEncoded();
    const QByteArray link = root + "/?ll=" + QUrl::toPercentEncoding(latitude) + "," +
                            QUrl::toPercentEncoding(longitude) + "&q=" + QUrl::toPercentEncoding(place);
    // The link is already encoded, so it is parsed as such and %26 does not turn back into a
    // separator.
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

QString shareText(const Fields &f)
{
    QString text;
    if (!text::isBlank(f.note)) {
        text += f.note + lineEnd + lineEnd;
    }
    if (!text::isBlank(f.date)) {
        text += QStringLiteral("Taken On : ") + f.date + lineEnd;
    }
    // One coordinate alone gives no line.
    if (!text::isBlank(f.latitude) && !text::isBlank(f.longitude)) {
        text +=
            QStringLiteral("GPS Coordinates : ") + f.latitude + QStringLiteral(" ") + f.longitude + lineEnd;
    }
    if (!text::isBlank(f.place)) {
        text += QStringLiteral("Place : ") + f.place + lineEnd;
    }
    if (!text::isBlank(f.address)) {
        text += QStringLiteral("Address : ") + f.address + lineEnd;
    }
    if (!text::isBlank(f.country)) {
        text += QStringLiteral("Country : ") + f.country + lineEnd;
    }
    return text;
}

} // namespace details
