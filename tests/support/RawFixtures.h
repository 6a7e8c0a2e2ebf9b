#pragma once

#include <QByteArray>
#include <QString>

// A tiny uncompressed DNG that LibRaw and half_mt decode: one IFD with a 16-bit RGGB mosaic. LibRaw
// and half_mt recognise raw files by content, so the same bytes can be saved as .orf, .mrw or .srw
// to take those routes. The left half of the picture is red, the right half blue, so a turn shows.
namespace rawfixtures {

struct DngOptions
{
    int width = 64;
    int height = 48;
    int orientation = 1;    // the TIFF orientation tag, 1 to 8
    QByteArray previewJpeg; // an embedded JPEG preview, when not empty
};

QByteArray makeDng(const DngOptions &options = {});
// Writes the DNG to path; false when the file cannot be written.
bool writeDng(const QString &path, const DngOptions &options = {});

} // namespace rawfixtures
