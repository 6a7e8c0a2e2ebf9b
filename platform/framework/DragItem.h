#pragma once

#include "platform/framework/FolderItem.h"

#include <QString>
#include <QUrl>

#include <vector>

class QMimeData;

// A cursor over the items of one drop. Each item carries a file or folder, or (a link or a text
// clipping) none. The cursor starts at the first item.
class DragItem
{
  public:
    struct Entry {
        ::FolderItem folderItem; // none when the item is not a local file or folder
        QString text;
    };

    DragItem() = default;
    explicit DragItem(std::vector<Entry> entries) : m_entries(std::move(entries)) {}
    // The items of a drop of files (text/uri-list) and of plain text, in their order.
    static DragItem fromMimeData(const QMimeData &data);

    // The current item's file or folder, or none.
    ::FolderItem FolderItem() const;
    bool FolderItemAvailable() const { return !FolderItem().isNull(); }
    QString Text() const;
    // Moves to the next item; false (and the cursor stays past the end) when there is none.
    bool NextItem();

    int count() const { return int(m_entries.size()); }
    int position() const { return m_position; }
    const std::vector<Entry> &entries() const { return m_entries; }

  private:
    std::vector<Entry> m_entries;
    int m_position = 0;
};
