/*
 * Makes test inputs in three ways: file system objects under photo names, edits on photo bytes in
 * memory, and runs of outside encoders or tag tools. The byte functions work on a QByteArray and
 * leave files alone, so a caller loads a photo with readAll, chains edits and writes the result
 * back itself. Both Exif breakers find their target through exifTiffHeader, and a chunk from
 * pngChunk goes into a picture through insertAfterHeader. FifoWatcher alone runs a thread, which
 * lasts as long as the object.
 */
#include "HostileFixtures.h"

#include "tests/support/DecoderFixtures.h"
#include "tests/support/FixtureTools.h"

#include <QDir>
#include <QFile>

#include <array>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace hostilefixtures
{

namespace
{

using fixturetools::fail;
using fixturetools::runTool;

// The type of the value sets how many bytes are written, lowest first: a quint16 of 0x0102 gives
// 02 01. Callers with plain literals must name T, since an int would write four bytes.
template <typename T> void putLittle(QByteArray &bytes, T value)
{
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        bytes.append(char((quint64(value) >> (8 * i)) & 0xFF));
    }
}

} // namespace

// Fails when the path already exists, as mkfifo replaces nothing.
bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

bool makeSocket(const QString &path, bool listening)
{
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    // Equality is refused too, which leaves room for the NUL that ends the name: a 108-byte
    // sun_path takes names of up to 107 bytes.
    if (native.size() >= qsizetype(sizeof(address.sun_path))) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), std::size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) {
        return false;
    }
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    if (listening) {
        // Nothing here accepts connections, so a client can connect through the backlog but gets
        // no data.
        return bound && ::listen(fd, 1) == 0;
    }
    // The socket file stays behind when the descriptor is closed.
    ::close(fd);
    return bound;
}

bool makeLink(const QString &path, const QString &target)
{
    // QFile::link takes the existing file first and the name of the new link second, the reverse
    // of this function's order.
    return QFile::link(target, path);
}

const std::vector<SpecialFile> &specialFiles()
{
    // Some entries share a file name, such as photo.jpg for a FIFO and a socket. Each needs a
    // directory of its own or a removal in between, because mkfifo and bind fail on a name that
    // exists.
    static const std::vector<SpecialFile> files = {{"fifo jpg", "photo.jpg", SpecialFile::Fifo},
                                                   {"fifo png", "photo.png", SpecialFile::Fifo},
                                                   {"fifo heic", "photo.heic", SpecialFile::Fifo},
                                                   {"fifo nef", "photo.nef", SpecialFile::Fifo},
                                                   {"fifo orf", "photo.orf", SpecialFile::Fifo},
                                                   {"socket jpg", "photo.jpg", SpecialFile::Socket},
                                                   {"link to a device", "zero.jpg", SpecialFile::Device}};
    return files;
}

bool makeSpecialFile(const QString &path, SpecialFile::Kind make)
{
    switch (make) {
    case SpecialFile::Fifo:
        return makeFifo(path);
    case SpecialFile::Socket:
        return makeSocket(path);
    case SpecialFile::Device:
        return makeLink(path, QStringLiteral("/dev/zero"));
    }
    return false;
}

bool setExif(const QString &path, const QStringList &sets, QString *error)
{
    QStringList arguments;
    for (const QString &set : sets) {
        // The option and its command form one argument, as in "-Mset Exif.Photo.FNumber 28/10", so
        // the spaces inside stay part of the command. All commands go into a single exiv2 run.
        arguments << QStringLiteral("-M") + set;
    }
    arguments << QStringLiteral("mo") << path;
    QString output;
    if (!runTool(QStringLiteral("exiv2"), arguments, &output)) {
        return fail(error, QStringLiteral("exiv2 failed: ") + output);
    }
    return true;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qsizetype exifTiffHeader(const QByteArray &bytes)
{
    // The explicit length keeps the two NULs in the pattern. A match without a TIFF header behind
    // it is passed over, and the search resumes one byte further on.
    for (qsizetype at = bytes.indexOf(QByteArray("Exif\0\0", 6)); at >= 0;
         at = bytes.indexOf(QByteArray("Exif\0\0", 6), at + 1)) {
        const QByteArray mark = bytes.mid(at + 6, 4);
        if (mark == QByteArray("II*\0", 4) || mark == QByteArray("MM\0*", 4)) {
            return at + 6;
        }
    }
    return -1;
}

QByteArray breakExifTiffHeader(QByteArray bytes)
{
    const qsizetype at = exifTiffHeader(bytes);
    if (at >= 0) {
        // Four bytes replace four, so segment lengths and later offsets still hold and only the
        // header is damaged. Without an Exif header the bytes come back unchanged.
        bytes.replace(at, 4, QByteArray("XY\x17\x71", 4));
    }
    return bytes;
}

QByteArray breakExifIfd0(QByteArray bytes)
{
    const qsizetype at = exifTiffHeader(bytes);
    if (at >= 0) {
        // Same bytes in either byte order: an offset of about 4 GB.
        bytes.replace(at + 4, 4, QByteArray("\xFF\xFF\xFF\xF0", 4));
    }
    return bytes;
}

QByteArray withIccProfile(const QByteArray &jpeg, const QByteArray &profile)
{
    // "ICC_PROFILE", its NUL, then this segment's number and the count of segments.
    const QByteArray body = QByteArray("ICC_PROFILE") + QByteArray("\0\x01\x01", 3) + profile;
    QByteArray segment("\xFF\xE2", 2);
    // The big-endian length counts itself but not the marker. A 100-byte profile makes a body of
    // 114 bytes and a length of 116, stored as 00 74. The two bytes can hold this for profiles of
    // up to 65519 bytes.
    segment.append(char(((body.size() + 2) >> 8) & 0xFF)).append(char((body.size() + 2) & 0xFF));
    segment += body;
    QByteArray bytes = jpeg;
    // Offset 2 is just behind the start-of-image marker, which must stay first.
    bytes.insert(2, segment);
    return bytes;
}

QByteArray bigTiff(int width, int height)
{
    struct Entry {
        quint16 tag;
        quint16 type; // 3 SHORT, 4 LONG
        quint64 count;
        QByteArray value; // at most 8 bytes, little-endian
    };
    const auto shorts = [](std::initializer_list<quint16> values) {
        QByteArray bytes;
        for (const quint16 v : values) {
            putLittle(bytes, v);
        }
        return bytes;
    };
    const auto one32 = [](quint32 v) {
        QByteArray bytes;
        putLittle(bytes, v);
        return bytes;
    };
    const quint32 pixelBytes = quint32(width) * quint32(height) * 3;
    const int entries = 10;
    const quint64 ifdOffset = 16;
    // The directory is an 8-byte entry count, ten entries of 20 bytes (2 + 2 + 8 + 8) and an
    // 8-byte link to the next one. The pixels therefore start at 16 + 8 + 200 + 8 = 232. A change
    // in the number of entries must go through this constant.
    const quint64 dataOffset = ifdOffset + 8 + quint64(entries) * 20 + 8;
    // Entries stand in ascending tag order, as TIFF requires. Width and height are stored as
    // 16-bit values, so each must be at most 65535.
    const std::array<Entry, entries> table = {{
        {256, 3, 1, shorts({quint16(width)})},
        {257, 3, 1, shorts({quint16(height)})},
        {258, 3, 3, shorts({8, 8, 8})},
        {259, 3, 1, shorts({1})},
        {262, 3, 1, shorts({2})},
        {273, 4, 1, one32(quint32(dataOffset))},
        {277, 3, 1, shorts({3})},
        {278, 3, 1, shorts({quint16(height)})},
        {279, 4, 1, one32(pixelBytes)},
        {284, 3, 1, shorts({1})},
    }};
    QByteArray bytes("II", 2);
    putLittle<quint16>(bytes, 43);
    putLittle<quint16>(bytes, 8);
    putLittle<quint16>(bytes, 0);
    putLittle<quint64>(bytes, ifdOffset);
    putLittle<quint64>(bytes, entries);
    for (const Entry &entry : table) {
        putLittle(bytes, entry.tag);
        putLittle(bytes, entry.type);
        putLittle(bytes, entry.count);
        // Values of up to 8 bytes sit in the entry itself, padded with zeros: the three bit depths
        // take 6 bytes and get 2 more.
        bytes.append(entry.value.leftJustified(8, '\0', true));
    }
    putLittle<quint64>(bytes, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // An odd width gives the extra column to blue: of 5 pixels, 2 are red and 3 blue.
            const bool left = x < width / 2;
            bytes.append(char(left ? 230 : 20)).append(char(20)).append(char(left ? 20 : 230));
        }
    }
    return bytes;
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    // The type is padded or cut to exactly four bytes. The namespace must be spelled out, or the
    // name would find this function instead.
    return decoderfixtures::pngChunk(type.leftJustified(4, '\0', true).constData(), data);
}

QByteArray insertAfterHeader(const QByteArray &png, const QByteArray &chunks)
{
    // Signature (8) and IHDR (4 + 4 + 13 + 4).
    const qsizetype afterHeader = 8 + 25;
    QByteArray bytes = png;
    bytes.insert(afterHeader, chunks);
    return bytes;
}

qsizetype pngChunkOffset(const QByteArray &png, const QByteArray &type)
{
    qsizetype at = 8;
    // Twelve bytes are the length, type and checksum of an empty chunk. An IHDR at 8 with 13 data
    // bytes leads to 8 + 12 + 13 = 33, the offset where insertAfterHeader inserts. A length that
    // runs past the end stops the walk with -1.
    while (at + 12 <= png.size()) {
        const quint32 length = (quint32(quint8(png[at])) << 24) | (quint32(quint8(png[at + 1])) << 16) |
                               (quint32(quint8(png[at + 2])) << 8) | quint32(quint8(png[at + 3]));
        if (png.mid(at + 4, 4) == type) {
            // This is the offset of the chunk's length field; its type is 4 bytes on and its data
            // 8.
            return at;
        }
        at += 12 + qsizetype(length);
    }
    return -1;
}

bool encodeHeic(const QString &picture, const QString &heic, QString *error)
{
    return fixturetools::encodeHeic(picture, heic, error);
}

int openDescriptors()
{
    // The System filter is needed because descriptors of sockets and pipes look like broken links
    // here. Reading the directory can itself add a descriptor, so compare only counts taken this
    // way.
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size());
}

FifoWatcher::FifoWatcher(const QString &path) : m_path(QFile::encodeName(path))
{
    m_thread = std::thread([this] {
        // Polls about once a millisecond. O_CLOEXEC keeps child programs from inheriting the
        // writing end, which would hold back the reader's end of file.
        while (!m_stop.load()) {
            // Opening the writing end without blocking succeeds only while a reader holds the FIFO.
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                // Counts successful opens, so zero means that no poll met a reader.
                ++m_seen;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

FifoWatcher::~FifoWatcher()
{
    // The flag must be set before the join, or the loop would never end. The join keeps the
    // members alive until the thread has stopped using them.
    m_stop = true;
    m_thread.join();
}

} // namespace hostilefixtures
