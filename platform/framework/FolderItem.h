#pragma once

#include <QString>

#include <optional>

class Date;

// A file or folder named by its path, with symbolic links followed (the Linux form of aliases).
// A default-constructed item is "none".
class FolderItem
{
public:
    FolderItem() = default;
    explicit FolderItem(const QString &path); // links are resolved when the item is made

    bool isNull() const { return m_path.isEmpty(); }
    explicit operator bool() const { return !isNull(); }

    bool exists() const;
    bool isFolder() const;
    bool isReadable() const;
    QString name() const;            // the last path component
    FolderItem parent() const;
    FolderItem child(const QString &name) const;
    QString nativePath() const;      // the POSIX path
    QString shellPath() const;       // the path quoted so that /bin/sh reads it back as one word
    Date creationDate() const;       // birth time where recorded, else last modification; throws when missing
    std::optional<qint64> length() const;
    void remove() const;             // throws when the item cannot be deleted

    bool operator==(const FolderItem &other) const = default;

private:
    QString m_path;
};
