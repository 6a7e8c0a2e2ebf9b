/*
 * Opens a photo file once and serves later reads from that one descriptor. open() looks at the
 * name with stat, opens it, then looks again with fstat; size and identity come from the second
 * look, so they describe the file really held and not what the name meant a moment earlier. The
 * descriptor has one owner at a time: moving hands it over, and the destructor closes it. readAt()
 * and pinnedPath() answer empty on an object that isn't open.
 */
#include "platform/imageio/guards/RegularFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace imagedecoding
{

namespace
{

bool procFdWorks()
{
    static const bool works = ::access("/proc/self/fd", X_OK) == 0;
    return works;
}

void fail(QString *error, const char *why)
{
    if (error) {
        *error = QString::fromUtf8(why);
    }
}

} // namespace

// The source is left with -1, so its destructor doesn't close the descriptor this object now owns.
RegularFile::RegularFile(RegularFile &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_size(other.m_size), m_path(std::move(other.m_path)),
      m_identity(other.m_identity)
{
}

RegularFile &RegularFile::operator=(RegularFile &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = std::exchange(other.m_fd, -1);
        m_size = other.m_size;
        m_path = std::move(other.m_path);
        m_identity = other.m_identity;
    }
    return *this;
}

RegularFile::~RegularFile()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

RegularFile RegularFile::open(const QString &path, QString *error)
{
    RegularFile file;
    const QByteArray native = QFile::encodeName(path);
    struct stat before {
    };
    if (native.isEmpty() || ::stat(native.constData(), &before) != 0) {
        fail(error, "The file does not exist");
        return file;
    }
    // Refusing by stat already means a FIFO or device is normally not opened at all.
    if (!S_ISREG(before.st_mode)) {
        fail(error, "Not a file");
        return file;
    }
    // O_NONBLOCK keeps the open from waiting should the name have become a FIFO since the stat;
    // fstat then says what was really opened.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        fail(error, "The file cannot be read");
        return file;
    }
    struct stat opened {
    };
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        fail(error, "Not a file");
        return file;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.m_fd = fd;
    file.m_size = opened.st_size;
    file.m_path = path;
    file.m_identity = {std::uint64_t(opened.st_dev), std::uint64_t(opened.st_ino),
                       std::int64_t(opened.st_size),
                       std::int64_t(opened.st_mtim.tv_sec) * 1'000'000'000 + opened.st_mtim.tv_nsec};
    return file;
}

QString RegularFile::pinnedPath() const
{
    if (m_fd < 0) {
        return {};
    }
    return procFdWorks() ? QStringLiteral("/proc/self/fd/%1").arg(m_fd) : m_path;
}

QByteArray RegularFile::readAt(std::int64_t offset, int length) const
{
    if (m_fd < 0 || offset < 0 || length <= 0 || offset >= m_size) {
        return {};
    }
    // The request is cut to what remained at opening: with a size of 100, offset 90 and length 20
    // give 10 bytes. If the file has shrunk since, pread returns 0 and the truncate below drops
    // the unfilled tail.
    QByteArray bytes(int(std::min<std::int64_t>(length, m_size - offset)), '\0');
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(m_fd, bytes.data() + done, size_t(bytes.size() - done), offset + done);
        if (got <= 0) {
            break;
        }
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}

} // namespace imagedecoding
