/*
 * Turns dropped data into a list of entries and walks it by position. The readers check the
 * position against the count first, so an empty drop or a finished walk yields an empty item and
 * text.
 */
#include "platform/framework/DragItem.h"

#include <QMimeData>

DragItem DragItem::fromMimeData(const QMimeData &data)
{
    std::vector<Entry> entries;
    // URLs take precedence: when a drop offers both, its plain text is ignored.
    if (data.hasUrls()) {
        for (const QUrl &url : data.urls()) {
            Entry entry;
            if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
                entry.folderItem = ::FolderItem(url.toLocalFile());
            }
            entry.text = url.toString();
            entries.push_back(entry);
        }
    } else if (data.hasText()) {
        entries.push_back(Entry{::FolderItem(), data.text()});
    }
    return DragItem(std::move(entries));
}

::FolderItem DragItem::FolderItem() const
{
    if (m_position < 0 || m_position >= count()) {
        return {};
    }
    return m_entries[std::size_t(m_position)].folderItem;
}

QString DragItem::Text() const
{
    if (m_position < 0 || m_position >= count()) {
        return {};
    }
    return m_entries[std::size_t(m_position)].text;
}

bool DragItem::NextItem()
{
    // The position stops at the count. With two items the calls return true, then false, and go on
    // returning false.
    if (m_position < count()) {
        ++m_position;
    }
    return m_position < count();
}
