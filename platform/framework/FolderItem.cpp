#include "platform/framework/FolderItem.h"

#include "platform/framework/Date.h"
#include "platform/framework/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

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
    return !isNull() && QFileInfo(m_path).isDir();
}

bool FolderItem::isReadable() const
{
    return !isNull() && QFileInfo(m_path).isReadable();
}

QString FolderItem::name() const
{
    return QFileInfo(m_path).fileName();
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
