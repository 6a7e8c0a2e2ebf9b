/*
 * Supplies the two versions the update check needs, the local one from a property list and the
 * server's from a short download, and compares them as text. Failures detected here come back as
 * values: readplistvalue gives kNotFound and fetchversiontext an empty text, so callers must test
 * for them. A downloaded text has to pass isversiontext before it is returned. The addresses are
 * built on one common base.
 */
#include "app/updatecheck.h"

#include "platform/framework/HttpClient.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextStream>

namespace updatecheck
{

QString readplistvalue(const QString &plistPath, const QString &key)
{
    const QFileInfo info(plistPath);
    if (!info.exists() || !info.isFile() || !info.isReadable()) {
        return kNotFound;
    }
    QFile file(plistPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return kNotFound;
    }
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::Utf8);
    // With detection off, a byte order mark cannot switch the stream from UTF-8 to another
    // encoding.
    stream.setAutoDetectUnicode(false);
    const QString wanted = QStringLiteral("<key>") + key.trimmed() + QStringLiteral("</key>");
    QString line;
    while (stream.readLineInto(&line)) {
        if (line.trimmed().compare(wanted, Qt::CaseInsensitive) != 0) {
            continue;
        }
        // The value stands on the next line; a key on the last line, or a line too short to
        // hold the two tags, has no value to give.
        if (!stream.readLineInto(&line)) {
            return kNotFound;
        }
        const QString value = line.trimmed();
        // sizeof also counts the closing zero, hence the minus 1: 8 characters for the opening tag
        // and 9 for the closing one make 17.
        const qsizetype tags = qsizetype(sizeof("<string></string>") - 1);
        if (value.size() < tags) {
            return kNotFound;
        }
        // Skips the 8 characters of the opening tag. "<string>2.1.3</string>" has 22 characters,
        // so 5 are taken from position 8, giving "2.1.3"; an empty pair gives an empty text.
        return value.mid(8, value.size() - tags);
    }
    return kNotFound;
}

QString cutversion(const QString &version)
{
    // Starting at -1 makes the first search begin at position 0.
    qsizetype dot = -1;
    for (int n = 0; n < 3; ++n) {
        dot = version.indexOf(QLatin1Char('.'), dot + 1);
        if (dot < 0) {
            return version;
        }
    }
    return version.left(dot);
}

bool isnewer(const QString &serverText, const QString &localVersion)
{
    return serverText.compare(localVersion, Qt::CaseInsensitive) > 0;
}

bool isversiontext(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > kMaxVersionLength) {
        return false;
    }
    // Tells whether the current part has a digit yet. ".1" fails at its first dot, "2..1" at its
    // second, and "2." at the final return.
    bool partHasDigit = false;
    // The range test admits only the ASCII digits; QChar::isDigit would also accept digits of
    // other scripts.
    for (const QChar c : trimmed) {
        if (c == QLatin1Char('.')) {
            if (!partHasDigit) {
                return false;
            }
            partHasDigit = false;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            partHasDigit = true;
        } else {
            return false;
        }
    }
    return partHasDigit;
}

QString fetchversiontext(const QString &url)
{
    HttpClient client;
    client.setUrl(url);
    client.setMaxBodyBytes(4096); // a version file is a few bytes
    const HttpClient::Result reply = client.get();
    if (!reply.ok()) {
        return {};
    }
    // Stateless makes a sequence cut off at the end of the body count as an error, not as the
    // start of more data.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The decoding runs when the result is turned into a QString, so hasError means something only
    // after this line.
    const QString text = utf8.decode(reply.body);
    if (utf8.hasError() || !isversiontext(text)) {
        return {};
    }
    // isversiontext trims its own copy, so a closing line break is still in text and must be
    // removed before the comparison.
    return text.trimmed();
}

QString versionfileurl()
{
    return makerServerBase() + QStringLiteral("/ver/orvane.txt");
}

QString installerurl()
{
    return makerServerBase() + QStringLiteral("/download/orvane.dmg");
}

QString siblingproducturl()
{
    return makerServerBase() + QStringLiteral("/apps/plumeris/");
}

} // namespace updatecheck
