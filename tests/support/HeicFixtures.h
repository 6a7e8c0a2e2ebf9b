#pragma once

#include <QImage>
#include <QString>

// HEIC photos made with libheif's encoder. Phones write large pictures as grids: the picture cut
// into square tiles, each an HEVC image of its own, put together by a grid item that is the
// primary image. libheif 1.15 encodes only single images, so for a grid the tiles are encoded with
// it and the container around them is written here.
namespace heicfixtures
{

// A photo-like picture: a sky gradient, hills, sharp-edged buildings, fine texture and sensor-like
// noise, the same for the same seed.
QImage photoLike(int width, int height, unsigned seed = 1);

// The colour a grid states for itself: an nclx box and/or an ICC profile.
struct GridColour {
    int matrix = -1; // the nclx matrix coefficients; -1 writes no nclx box
    bool fullRange = true;
    bool icc = false; // an ICC profile box besides
};

struct Options {
    int tile = 512;   // the side of the square tiles of a grid
    int quality = 80; // the encoder's lossy quality
    GridColour colour = {};
    GridColour tileColour = {}; // the same, on every tile
    int rotation = 0; // the grid's irot box: quarter turns counter-clockwise; 0 writes none
    int mirror = -1;  // the grid's imir box after it: its axis; -1 writes none
    bool crop = false; // a clap box that cuts a few pixels off each side
    int exifOrientation = 0; // 1 to 8; 0 stores no Exif block
};

// Writes picture as a grid HEIC without a thumbnail item; false (with the reason in *error) when
// it cannot be made.
bool writeGridHeic(const QString &path, const QImage &picture, const Options &options = {},
                   QString *error = nullptr);

struct SingleOptions {
    int quality = 90;
    int boxOrientation = 1;  // the turn and mirror of the transformation boxes, as an Exif value
    int exifOrientation = 0; // 1 to 8; 0 stores no Exif block
    int thumbnail = 0;       // the longer side of a thumbnail item; 0 stores none
};

// Writes picture as one HEVC image (with its alpha channel when it has one); false (with the
// reason in *error) when it cannot be made, also when there is no HEVC encoder here.
bool writeSingleHeic(const QString &path, const QImage &picture, const SingleOptions &options = {},
                     QString *error = nullptr);

// The plain decode that the decoder's pictures are held to: the primary image (or its first
// thumbnail item) in 8-bit interleaved RGB on the calling thread, turned by its boxes unless asked
// not to be. A null picture when it cannot be decoded.
QImage plainDecode(const QString &path, bool applyBoxes = true, bool thumbnailItem = false);

} // namespace heicfixtures
