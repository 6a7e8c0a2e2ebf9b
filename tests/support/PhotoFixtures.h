#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// Photos for tests: a picture drawn with Qt (JPEG, PNG, TIFF; HEIC through heif-enc) given its
// metadata by the built bundle's exiftool, and by the exiv2 tool for what exiftool refuses to write
// (GPS references longer than one letter, such as " s "). The format follows the file's ending.
namespace photofixtures
{

struct Gps {
    std::optional<double> latitude = 0.0;  // unsigned degrees; none: no latitude is written
    std::optional<double> longitude = 0.0; // unsigned degrees; none: no longitude is written
    std::optional<QString> latitudeRef = QStringLiteral("N"); // none: no reference is written
    std::optional<QString> longitudeRef = QStringLiteral("E");
};

struct Photo {
    QSize size{64, 48};
    QColor colour{200, 40, 40};
    std::optional<Gps> gps;
    std::optional<QString> userComment;
    QStringList keywords; // IPTC Keywords (not for PNG) and XMP-dc:Subject
    QString location;     // XMP-iptcCore
    QString creatorAddress;
    QString creatorCity;
    QString creatorCountry;
    int orientation = 0; // 1 to 8; 0 writes none
    QString artist;      // TIFF
    QString copyright;
    QString imageDescription;
    QString dateTimeOriginal;  // "YYYY:MM:DD hh:mm:ss"
    QString dateTimeDigitized; // exiftool's CreateDate
};

// Red on the left half, blue on the right, so that a turn or a mirror of the picture shows.
QImage halves(int w, int h);
// Whether a pixel of such a picture is its red half's.
bool reddish(QRgb c);

// Writes the photo to path; false (with the reason in *error) when it cannot be made.
bool makePhoto(const QString &path, const Photo &photo = {}, QString *error = nullptr);

// The built bundle's exiftool, used read-only for writing fixtures.
QString builtExiftool();

// Whether HEIC photos can be encoded here (heif-enc with an HEVC encoder).
bool canMakeHeic();

// Writes text bytes to path (for files that only pretend to be photos).
bool writeBytes(const QString &path, const QByteArray &bytes);

} // namespace photofixtures
