#pragma once

#include <QString>
#include <QUrl>

// The texts that the Open in Maps, Speak and Share buttons make from the details on show.
namespace details
{

// The framework's end-of-line text.
inline const QString lineEnd = QStringLiteral("\n");

// "<scheme>://<host>/?ll=<latitude>,<longitude>&q=<place>" for the service at address (its path,
// if any, is not used: the service is asked at its root), each value percent-encoded so that "&",
// "#", blanks and letters outside ASCII reach the service inside its own key.
QUrl mapsLink(const QString &address, const QString &latitude, const QString &longitude,
              const QString &place);

// The fields of the shared details text, as the controls show them.
struct Fields {
    QString note;
    QString date;
    QString latitude;
    QString longitude;
    QString place;
    QString address;
    QString country;
};

// Up to six lines, each ending in a line end; a blank field gives no line, and the note is
// followed by an empty line.
QString shareText(const Fields &fields);

} // namespace details
