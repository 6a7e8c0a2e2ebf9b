#pragma once

#include "platform/framework/Control.h"
#include "platform/framework/controls/ControlView.h"

#include <QFont>
#include <QStringList>

#include <vector>

class DragItem;
class Graphics;
class ListModel;
class ListView;
class QMimeData;
class QTableView;

// A list of rows of text cells with a header line. One row at most is selected, and the user
// cannot clear the selection by clicking outside the rows (code can). Selecting from code
// raises Change before the call returns, and only when the selection changes. Cells are painted
// through CellBackgroundPaint and CellTextPaint with a Graphics whose origin is the cell's
// top-left corner; a row is repainted only when something about it changes.
class ListBox : public Control
{
    Q_OBJECT
  public:
    explicit ListBox(const QString &name, QObject *parent = nullptr);
    ~ListBox() override;

    QWidget *widget() const override;
    QTableView *view() const;

    // Columns.
    int ColumnCount() const;
    void setColumnCount(int count);
    // Widths as "300,0,0": a number per column; missing ones keep their width.
    void setColumnWidths(const QString &widths);
    int ColumnWidth(int column) const;
    bool HasHeading() const;
    void setHasHeading(bool on);
    QString HeaderAt(int column) const;
    void setHeaderAt(int column, const QString &text);

    // Rows.
    int DefaultRowHeight() const { return m_rowHeight; }
    void setDefaultRowHeight(int height);
    int RowCount() const;
    // Appends a row; cells past the column count are kept but not shown.
    void AddRow(const QStringList &cells);
    QString Cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    void RemoveRow(int row);
    void RemoveAllRows();

    // The selected row, or -1. Selecting -1 clears the selection; an index outside the rows
    // changes nothing.
    int ListIndex() const;
    void setListIndex(int row);

    void setFont(const QFont &font);
    QFont font() const;

    // Files of these ";"-separated registered type names, and folders, may be dropped.
    void AcceptFileDrop(const QString &typeNames);
    QString acceptedFileTypes() const { return m_acceptedTypes; }
    // Whether a drop of this data is let through to DropObject.
    bool canAccept(const QMimeData &data) const;
    // Hands a drop to DropObject as the drop event does (action: 0 default, 1 copy, 2 move, 3 link).
    void deliverDrop(const QMimeData &data, int action);

    // Repaints every row, or one.
    void Invalidate();
    void InvalidateRow(int row);

    std::function<bool(Graphics &g, int row, int column)> CellBackgroundPaint;
    std::function<bool(Graphics &g, int row, int column, int x, int y)> CellTextPaint;
    std::function<bool(int row, int column, int x, int y)> CellClick;
    std::function<void()> Change;
    std::function<bool(const QString &key)> KeyDown;
    std::function<void(DragItem &item, int action)> DropObject;

  private:
    friend class ListView;
    friend class ListDelegate;

    void selectionMayHaveChanged();

    ControlView<ListView> m_view;
    ListModel *m_model = nullptr; // child of the view
    int m_rowHeight = 22;
    int m_lastIndex = -1;
    QString m_acceptedTypes;
};
