#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <cstdint>

// Structure checks made before a file is handed to a decoding library. A length, offset or size
// that points past the end of the data is corruption and is refused before anything is allocated
// for it; a picture far larger than its file could plausibly hold (a decompression bomb) is
// refused too.
namespace imagedecoding::checks
{

// Random access to the bytes being checked: a file or a buffer.
class Source
{
  public:
    virtual ~Source() = default;
    virtual std::int64_t size() const = 0;
    // Up to length bytes from offset; fewer at the end.
    virtual QByteArray readAt(std::int64_t offset, int length) const = 0;
};

class BytesSource : public Source
{
  public:
    explicit BytesSource(const QByteArray &bytes) : m_bytes(bytes) {}
    std::int64_t size() const override { return m_bytes.size(); }
    QByteArray readAt(std::int64_t offset, int length) const override;

  private:
    const QByteArray &m_bytes;
};

// What a check found: an error, or what the container says about the picture.
struct Layout {
    QString error;              // empty when the structure is sound
    QSize size;                 // the picture's size, when the container states it
    int bytesPerPixel = 4;      // of the decoded picture
    std::int64_t workBytes = 0; // what the decoder holds besides the picture (JPEG coefficients)
    bool ok() const { return error.isEmpty(); }
};

Layout checkPng(const Source &source);
Layout checkJpeg(const Source &source);
Layout checkTiff(const Source &source);
// The boxes of an ISO-BMFF file (HEIC, CR3) at the top level.
Layout checkBmff(const Source &source);

// The memory a file of fileBytes may make a decoder use: a floor for small files, otherwise in
// proportion to the file (honest photos stay well inside it).
std::int64_t plausibleBytes(std::int64_t fileBytes);

// Refuses decoding a picture of decodedSize (from a container laid out as layout) when it would take
// more memory than a file of fileBytes plausibly holds.
QString checkPlausible(const Layout &layout, QSize decodedSize, std::int64_t fileBytes);

} // namespace imagedecoding::checks
