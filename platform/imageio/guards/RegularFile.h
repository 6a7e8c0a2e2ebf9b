#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace imagedecoding
{

// A photo file opened for the decoders. Only a regular file is opened (symbolic links followed):
// a FIFO, socket or device would block a reader for ever or never end, so it is refused without
// waiting. The descriptor pins the file, so every later read sees the same file even when its
// name is swapped for something else meanwhile.
class RegularFile
{
  public:
    RegularFile() = default;
    RegularFile(RegularFile &&other) noexcept;
    RegularFile &operator=(RegularFile &&other) noexcept;
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;
    ~RegularFile();

    // Opens path; on failure the result is closed and *error says why.
    static RegularFile open(const QString &path, QString *error = nullptr);

    bool isOpen() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    std::int64_t size() const { return m_size; }
    // A path that opens this very file (through /proc/self/fd) for the libraries that want a path.
    QString pinnedPath() const;
    // Up to length bytes from offset; fewer at the end of the file.
    QByteArray readAt(std::int64_t offset, int length) const;

    // What identifies the file's content: device, inode, size and modification time.
    struct Identity {
        std::uint64_t device = 0, inode = 0;
        std::int64_t size = 0, modifiedNs = 0;
        bool operator==(const Identity &) const = default;
    };
    Identity identity() const { return m_identity; }

  private:
    int m_fd = -1;
    std::int64_t m_size = 0;
    QString m_path;
    Identity m_identity;
};

} // namespace imagedecoding
