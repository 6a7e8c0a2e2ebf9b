#include "platform/framework/FolderItem.h"

#include "platform/framework/Date.h"
#include "platform/framework/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FolderItem::FolderItem(const QString &path)
{
    // An existing path is resolved through its links; a path that names nothing yet is kept
    // exactly as given, so that its shell form still reads back as that path.
    const QFileInfo info(path);
    const QString resolved = info.exists() ? info.canonicalFilePath() : QString();
    m_path = resolved.isEmpty() ? path : resolved;
}

bool FolderItem::exists() const
{
    return !isNull() && QFileInfo::exists(m_path);
}

bool FolderItem::isFolder() const
{
    if (m_kind != Kind::Unknown) {
        return m_kind == Kind::Folder;
    }
    return !isNull() && QFileInfo(m_path).isDir();
}

bool FolderItem::isReadable() const
{
    return !isNull() && QFileInfo(m_path).isReadable();
}

QString FolderItem::name() const
{
    // What follows the last slash, as QFileInfo::fileName() gives it, without building one.
    return m_path.mid(m_path.lastIndexOf(u'/') + 1);
}

FolderItem FolderItem::parent() const
{
    if (isNull() || m_path == QLatin1String("/")) {
        return {};
    }
    return FolderItem(QFileInfo(m_path).absolutePath());
}

FolderItem FolderItem::child(const QString &childName) const
{
    if (isNull()) {
        throw NilObjectException("A child of no folder");
    }
    return FolderItem(m_path.endsWith(u'/') ? m_path + childName : m_path + u'/' + childName);
}

QString FolderItem::nativePath() const
{
    return m_path;
}

QString FolderItem::shellPath() const
{
    if (isNull()) {
        throw NilObjectException("The shell path of no file");
    }
    // Inside single quotes /bin/sh takes every byte literally except the quote itself, which is
    // closed, written escaped and reopened.
    QString quoted = m_path;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

Date FolderItem::creationDate() const
{
    if (isNull()) {
        throw NilObjectException("The creation date of no file");
    }
    const QByteArray encoded = QFile::encodeName(m_path);
    struct statx buffer = {};
    if (statx(AT_FDCWD, encoded.constData(), 0, STATX_BTIME | STATX_MTIME, &buffer) != 0) {
        throw IOException("The file does not exist: " + m_path.toStdString());
    }
    // Many file systems keep no birth time; the last modification stands in for it there.
    const statx_timestamp &stamp = (buffer.stx_mask & STATX_BTIME) ? buffer.stx_btime : buffer.stx_mtime;
    const qint64 msecs = qint64(stamp.tv_sec) * 1000 + stamp.tv_nsec / 1'000'000;
    return Date(QDateTime::fromMSecsSinceEpoch(msecs));
}

std::optional<qint64> FolderItem::length() const
{
    const QFileInfo info(m_path);
    if (isNull() || !info.exists()) {
        return std::nullopt;
    }
    return info.size();
}

void FolderItem::remove() const
{
    if (isNull()) {
        throw NilObjectException("Deleting no file");
    }
    const QFileInfo info(m_path);
    const bool removed = info.isDir() && !info.isSymLink() ? QDir().rmdir(m_path) : QFile::remove(m_path);
    if (!removed) {
        throw IOException("The item could not be deleted: " + m_path.toStdString());
    }
}

std::optional<FolderItem::Identity> FolderItem::identity() const
{
    if (isNull()) {
        return std::nullopt;
    }
    struct stat buffer = {};
    if (::stat(QFile::encodeName(m_path).constData(), &buffer) != 0) {
        return std::nullopt;
    }
    return Identity{quint64(buffer.st_dev), quint64(buffer.st_ino)};
}

namespace
{

// A name as QDir sorts it with letter case ignored: its lower-case form, compared by characters.
// Names in plain ASCII, nearly all of them, are lowered in place as they are compared; any other
// keeps its lower-case copy, made once.
struct SortKey {
    explicit SortKey(const QString &name)
        : name(name), folded(std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() >= 0x80; })
                                 ? name.toLower()
                                 : QString())
    {
    }
    qsizetype size() const { return folded.isNull() ? name.size() : folded.size(); }
    char16_t at(qsizetype i) const
    {
        if (!folded.isNull()) {
            return folded[i].unicode();
        }
        const char16_t c = name[i].unicode();
        return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    }
    bool operator<(const SortKey &other) const
    {
        const qsizetype n = std::min(size(), other.size());
        for (qsizetype i = 0; i < n; ++i) {
            if (at(i) != other.at(i)) {
                return at(i) < other.at(i);
            }
        }
        return size() < other.size();
    }

    QString name;
    QString folded; // null for an ASCII name
};

} // namespace

std::vector<FolderItem> FolderItem::items() const
{
    std::vector<FolderItem> items;
    if (isNull()) {
        return items;
    }
    // An item from a listing already holds its resolved path; any other is resolved once here, so
    // that the entries that are not links need no resolving of their own: they sit right inside.
    const QString base = m_kind != Kind::Unknown ? m_path : QFileInfo(m_path).canonicalFilePath();
    if (base.isEmpty()) {
        return items;
    }
    const int fd = ::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return items;
    }
    const std::unique_ptr<const int, void (*)(const int *)> closing(&fd, [](const int *f) { ::close(*f); });

    // The folder entry itself tells a folder, a link and a plain file apart; only a file system
    // that does not say is asked about the entry. The entries are read in blocks into one buffer
    // that every listing of this thread shares.
    struct Entry {
        SortKey key;
        Kind kind;
        bool link;
    };
    std::vector<Entry> entries;
    thread_local std::vector<char> buffer(32 * 1024);
    for (;;) {
        const ssize_t got = ::getdents64(fd, buffer.data(), buffer.size());
        if (got <= 0) {
            break;
        }
        for (ssize_t at = 0; at < got;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(buffer.data() + at);
            at += entry->d_reclen;
            const char *raw = entry->d_name;
            if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0'))) {
                continue;
            }
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat status = {};
                if (::fstatat(fd, raw, &status, AT_SYMLINK_NOFOLLOW) == 0) {
                    type = S_ISLNK(status.st_mode) ? DT_LNK : S_ISDIR(status.st_mode) ? DT_DIR : DT_REG;
                }
            }
            entries.push_back(
                {SortKey(QFile::decodeName(raw)), type == DT_DIR ? Kind::Folder : Kind::Other, type == DT_LNK});
        }
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return a.key < b.key; });

    const QString prefix = base.endsWith(u'/') ? base : base + u'/';
    items.reserve(entries.size());
    for (const Entry &entry : entries) {
        FolderItem item;
        if (entry.link) {
            item = FolderItem(prefix + entry.key.name);
            item.m_kind = QFileInfo(item.m_path).isDir() ? Kind::Folder : Kind::Other;
        } else {
            item.m_path = prefix + entry.key.name;
            item.m_kind = entry.kind;
        }
        items.push_back(std::move(item));
    }
    return items;
}
