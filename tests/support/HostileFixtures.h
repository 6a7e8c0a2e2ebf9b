#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>
#include <vector>

// Files that are not what their names say, and photos whose metadata is damaged: special files
// named like photos, broken Exif headers and IFDs, BigTIFF, PNG chunks with bad checksums or bad
// compressed data. The damage is byte surgery on photos made by photofixtures.
namespace hostilefixtures
{

// Special files under a photo's name. False when it cannot be made here. A socket is closed once
// bound, which leaves its file behind; with `listening` it stays bound and listening (its
// descriptor open) for the rest of the test program.
bool makeFifo(const QString &path);
bool makeSocket(const QString &path, bool listening = false);
bool makeLink(const QString &path, const QString &target);

// A file that is no regular file under a photo's name, as the readers may meet it.
struct SpecialFile {
    const char *description;
    const char *fileName;
    enum Kind { Fifo, Socket, Device } make;
};
// The ones every reader is tried on: FIFOs under each kind of photo name, a socket, and a link to
// a device that never ends (/dev/zero).
const std::vector<SpecialFile> &specialFiles();
// Makes one at path; false when it cannot be made here.
bool makeSpecialFile(const QString &path, SpecialFile::Kind make);

// Sets Exif tags with the exiv2 tool, each a "set <key> [<type>] <value>" line (exiv2 -M), where
// the exact rationals matter (exiftool picks its own).
bool setExif(const QString &path, const QStringList &sets, QString *error = nullptr);

QByteArray readAll(const QString &path);

// The first TIFF header inside an Exif block ("Exif\0\0" then "II*\0" or "MM\0*"), or -1.
qsizetype exifTiffHeader(const QByteArray &bytes);
// The bytes with that TIFF header's byte-order mark and magic number overwritten.
QByteArray breakExifTiffHeader(QByteArray bytes);
// The bytes with IFD0's offset in that TIFF header pointing far past the end of the block.
QByteArray breakExifIfd0(QByteArray bytes);

// A JPEG with an ICC profile segment (APP2) holding profile, put in after the start of image.
QByteArray withIccProfile(const QByteArray &jpeg, const QByteArray &profile);

// A little-endian BigTIFF of w x h RGB pixels, one uncompressed strip, red left and blue right.
QByteArray bigTiff(int width, int height);

// PNG chunks: one chunk with its right checksum, a copy of a PNG with chunks put in after IHDR,
// and the offset of the first chunk of a type (-1 when absent).
QByteArray pngChunk(const QByteArray &type, const QByteArray &data);
QByteArray insertAfterHeader(const QByteArray &png, const QByteArray &chunks);
qsizetype pngChunkOffset(const QByteArray &png, const QByteArray &type);

// Encodes a picture file (JPEG or PNG) into a HEIC with heif-enc, which takes over the picture's
// Exif block and ICC profile unchanged.
bool encodeHeic(const QString &picture, const QString &heic, QString *error = nullptr);

// The number of descriptors this process holds open.
int openDescriptors();

// Watches a FIFO from a thread of its own: whenever someone opens it for reading, the watcher
// notices (by opening it for writing, which only succeeds then) and closes its end at once, so
// that the reader sees the end of the file instead of blocking for ever.
class FifoWatcher
{
  public:
    explicit FifoWatcher(const QString &path);
    ~FifoWatcher();
    FifoWatcher(const FifoWatcher &) = delete;
    FifoWatcher &operator=(const FifoWatcher &) = delete;

    int readersSeen() const { return m_seen.load(); }

  private:
    QByteArray m_path;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_seen{0};
    std::thread m_thread;
};

} // namespace hostilefixtures
