/*
 * Builds test photos in two stages: a picture is drawn and encoded first, then command-line tools
 * write metadata into the finished file. makePhoto drives both. It lets writePicture choose an
 * encoder from the file's ending, turns the filled-in Photo fields into exiftool arguments and
 * exiv2 commands, and runs each tool only when it has work. Failures pass back as false with a
 * reason in the caller's error string.
 */
#include "PhotoFixtures.h"

#include "tests/support/FixtureTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace photofixtures
{

namespace
{

using fixturetools::fail;
using fixturetools::runTool;

// For the default 64 by 48 photo the lighter quarter covers 32 by 24 pixels at the top left. Only
// one corner differs, so each of the eight orientations puts it somewhere distinguishable, except
// that a transpose keeps it in place.
QImage drawPicture(const Photo &photo)
{
    QImage image(photo.size, QImage::Format_RGB32);
    image.fill(photo.colour);
    QPainter painter(&image);
    // A lighter top-left quarter shows how a picture is turned.
    painter.fillRect(QRect(0, 0, photo.size.width() / 2, photo.size.height() / 2), photo.colour.lighter(160));
    return image;
}

// The ending is compared in lower case. HEIC goes through a temporary PNG that encodeHeic
// converts, and the scratch folder disappears on return. An ending that matches no case gets JPEG
// data.
bool writePicture(const QString &path, const Photo &photo, QString *error)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QImage image = drawPicture(photo);
    if (suffix == QLatin1String("heic") || suffix == QLatin1String("heif")) {
        QTemporaryDir scratch;
        const QString png = scratch.filePath(QStringLiteral("picture.png"));
        if (!image.save(png, "PNG")) {
            return fail(error, QStringLiteral("cannot write the picture"));
        }
        return fixturetools::encodeHeic(png, path, error);
    }
    const char *format = suffix == QLatin1String("png")                                        ? "PNG"
                         : (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff")) ? "TIFF"
                                                                                               : "JPEG";
    if (!image.save(path, format, 90)) {
        return fail(error, QStringLiteral("cannot write ") + path);
    }
    return true;
}

// Fixed notation keeps small values out of exponent form: 0.00001 becomes "0.0000100000".
QString number(double value)
{
    return QString::number(value, 'f', 10);
}

} // namespace

// The blue part takes whatever the integer division leaves, so an odd width is still fully
// painted: width 5 gives 2 red columns and 3 blue ones. That matters because a new QImage starts
// with undefined pixels.
QImage halves(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h, Qt::red);
    p.fillRect(w / 2, 0, w - w / 2, h, Qt::blue);
    return image;
}

// Red must clearly outweigh blue, so colours shifted by lossy encoding still sort correctly. Pure
// red passes (255 > 20), pure blue fails (0 > 530), and so does black (0 > 20).
bool reddish(QRgb c)
{
    return qRed(c) > 2 * qBlue(c) + 20;
}

QString builtExiftool()
{
    return QStringLiteral(ORVANE_TEST_BUNDLE) + QStringLiteral("/Contents/Resources/exiftool/exiftool");
}

bool canMakeHeic()
{
    // The probe runs once per process and its answer is kept. A default Photo asks for no
    // metadata, so exiftool and exiv2 are not started and the result reflects encoding alone.
    static const bool can = [] {
        if (QStandardPaths::findExecutable(QStringLiteral("heif-enc")).isEmpty()) {
            return false;
        }
        QTemporaryDir scratch;
        return makePhoto(scratch.filePath(QStringLiteral("probe.heic")));
    }();
    return can;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The picture is written before the tools run, so a false return can leave a file at path without
// its metadata.
bool makePhoto(const QString &path, const Photo &photo, QString *error)
{
    if (!writePicture(path, photo, error)) {
        return false;
    }
    const bool isPng = QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;

    QStringList tags;
    // References exiftool will not write (longer than one letter) are set with exiv2 afterwards.
    QStringList exiv2Sets;
    // A one-letter reference such as "N" becomes "-GPSLatitudeRef#=N"; the # makes exiftool take
    // the raw value without conversion. Any other length, the empty string included, goes to
    // exiv2, where the quotes preserve surrounding blanks. The two-argument arg() fills both
    // places at once, so a percent sign in the text is not expanded.
    const auto reference = [&](const QString &tag, const QString &exivKey,
                               const std::optional<QString> &ref) {
        if (!ref) {
            return;
        }
        if (ref->size() == 1) {
            tags << QStringLiteral("-%1#=%2").arg(tag, *ref);
        } else {
            exiv2Sets << QStringLiteral("set %1 Ascii \"%2\"").arg(exivKey, *ref);
        }
    };
    // A reference is considered only when its coordinate is present. Every exiv2 command is
    // therefore preceded by at least one exiftool tag, and exiftool has always run by the time
    // exiv2 does.
    if (photo.gps) {
        if (photo.gps->latitude) {
            tags << QStringLiteral("-GPSLatitude#=") + number(*photo.gps->latitude);
            reference(QStringLiteral("GPSLatitudeRef"), QStringLiteral("Exif.GPSInfo.GPSLatitudeRef"),
                      photo.gps->latitudeRef);
        }
        if (photo.gps->longitude) {
            tags << QStringLiteral("-GPSLongitude#=") + number(*photo.gps->longitude);
            reference(QStringLiteral("GPSLongitudeRef"), QStringLiteral("Exif.GPSInfo.GPSLongitudeRef"),
                      photo.gps->longitudeRef);
        }
    }
    if (photo.userComment) {
        tags << QStringLiteral("-UserComment=") + *photo.userComment;
    }
    if (!photo.keywords.isEmpty()) {
        // This marks the IPTC block as UTF-8, without which non-ASCII keywords would not be stored
        // as such.
        if (!isPng) {
            tags << QStringLiteral("-IPTC:CodedCharacterSet=UTF8");
        }
        // Keywords and Subject are list tags, so repeating the argument adds an item each time
        // instead of replacing the last.
        for (const QString &keyword : photo.keywords) {
            if (!isPng) {
                tags << QStringLiteral("-IPTC:Keywords=") + keyword;
            }
            tags << QStringLiteral("-XMP-dc:Subject=") + keyword;
        }
    }
    const auto plain = [&](const QString &tag, const QString &value) {
        if (!value.isEmpty()) {
            tags << QStringLiteral("-%1=%2").arg(tag, value);
        }
    };
    plain(QStringLiteral("XMP-iptcCore:Location"), photo.location);
    plain(QStringLiteral("XMP-iptcCore:CreatorAddress"), photo.creatorAddress);
    plain(QStringLiteral("XMP-iptcCore:CreatorCity"), photo.creatorCity);
    plain(QStringLiteral("XMP-iptcCore:CreatorCountry"), photo.creatorCountry);
    plain(QStringLiteral("EXIF:Artist"), photo.artist);
    plain(QStringLiteral("EXIF:Copyright"), photo.copyright);
    plain(QStringLiteral("EXIF:ImageDescription"), photo.imageDescription);
    plain(QStringLiteral("EXIF:DateTimeOriginal"), photo.dateTimeOriginal);
    plain(QStringLiteral("EXIF:CreateDate"), photo.dateTimeDigitized);
    // With # exiftool takes the number itself; otherwise it would expect the orientation's
    // descriptive text.
    if (photo.orientation != 0) {
        tags << QStringLiteral("-EXIF:Orientation#=%1").arg(photo.orientation);
    }

    QString output;
    if (!tags.isEmpty()) {
        // Overwriting in place avoids a backup copy beside the fixture, and "--" ends the options
        // so that a path starting with a dash is still read as a file.
        QStringList arguments{QStringLiteral("-overwrite_original"), QStringLiteral("-q"),
                              QStringLiteral("-charset"), QStringLiteral("filename=UTF8")};
        arguments << tags << QStringLiteral("--") << path;
        if (!runTool(builtExiftool(), arguments, &output)) {
            return fail(error, QStringLiteral("exiftool failed: ") + output);
        }
    }
    if (!exiv2Sets.isEmpty()) {
        QStringList arguments;
        for (const QString &set : exiv2Sets) {
            arguments << QStringLiteral("-M") + set;
        }
        arguments << QStringLiteral("mo") << path;
        if (!runTool(QStringLiteral("exiv2"), arguments, &output)) {
            return fail(error, QStringLiteral("exiv2 failed: ") + output);
        }
    }
    return true;
}

} // namespace photofixtures
