#pragma once

#include "platform/framework/Dictionary.h"

#include <QString>

#include <memory>

// The property keys of an image, under the names and with the values the platform documents.
// Top level: the orientation and the pixel size, and the nested GPS, Exif and TIFF dictionaries.
inline const QString kCGImagePropertyOrientation = QStringLiteral("Orientation");
inline const QString kCGImagePropertyPixelWidth = QStringLiteral("PixelWidth");
inline const QString kCGImagePropertyPixelHeight = QStringLiteral("PixelHeight");
inline const QString kCGImagePropertyGPSDictionary = QStringLiteral("{GPS}");
inline const QString kCGImagePropertyExifDictionary = QStringLiteral("{Exif}");
inline const QString kCGImagePropertyTIFFDictionary = QStringLiteral("{TIFF}");

// GPS: latitude and longitude are unsigned decimal degrees (double); the references are texts.
inline const QString kCGImagePropertyGPSLatitude = QStringLiteral("Latitude");
inline const QString kCGImagePropertyGPSLatitudeRef = QStringLiteral("LatitudeRef");
inline const QString kCGImagePropertyGPSLongitude = QStringLiteral("Longitude");
inline const QString kCGImagePropertyGPSLongitudeRef = QStringLiteral("LongitudeRef");
inline const QString kCGImagePropertyGPSAltitude = QStringLiteral("Altitude");

// Exif: texts; the user comment is decoded, without its character-code prefix.
inline const QString kCGImagePropertyExifUserComment = QStringLiteral("UserComment");
inline const QString kCGImagePropertyExifDateTimeOriginal = QStringLiteral("DateTimeOriginal");
inline const QString kCGImagePropertyExifDateTimeDigitized = QStringLiteral("DateTimeDigitized");

// TIFF: texts, except the orientation (a number 1 to 8).
inline const QString kCGImagePropertyTIFFImageDescription = QStringLiteral("ImageDescription");
inline const QString kCGImagePropertyTIFFArtist = QStringLiteral("Artist");
inline const QString kCGImagePropertyTIFFCopyright = QStringLiteral("Copyright");
inline const QString kCGImagePropertyTIFFMake = QStringLiteral("Make");
inline const QString kCGImagePropertyTIFFModel = QStringLiteral("Model");
inline const QString kCGImagePropertyTIFFDateTime = QStringLiteral("DateTime");
inline const QString kCGImagePropertyTIFFOrientation = QStringLiteral("Orientation");

namespace imageproperties
{

// The properties of image 0 of the file, read with exiv2 (HEIC and CR3 included); none when no
// reader can open the file as an image. Only regular files are opened. A file whose metadata is
// damaged but whose picture a decoder takes is an image: it has the properties that could be read
// (at least its pixel size) and lacks the rest. Never throws.
std::shared_ptr<Dictionary> readImage0(const QString &path);

} // namespace imageproperties
