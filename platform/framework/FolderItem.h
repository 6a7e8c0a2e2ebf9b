#pragma once

#include <QString>

#include <compare>
#include <optional>
#include <vector>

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

    // What the item names on disk, links followed: the same folder reached by two ways has the
    // same identity. None when it cannot be looked at.
    struct Identity {
        quint64 device = 0;
        quint64 inode = 0;
        auto operator<=>(const Identity &) const = default;
    };
    std::optional<Identity> identity() const;

    // A folder's items in name order, letter case ignored, hidden ones included, each link replaced
    // by what it points to. The items remember whether the listing saw a folder, so that a walk
    // asks the file system nothing more about plain files. Empty when the folder cannot be read.
    std::vector<FolderItem> items() const;

    bool operator==(const FolderItem &other) const { return m_path == other.m_path; }

private:
    enum class Kind : unsigned char { Unknown, Folder, Other };

    QString m_path;
    Kind m_kind = Kind::Unknown; // known only for items made by a listing
};
