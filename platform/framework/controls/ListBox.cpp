/*
 * A list of text rows built on a Qt table view. ListModel holds the cells, ListView filters mouse,
 * key and drop events and offers them to the control's handlers, and ListDelegate paints each cell
 * with the handlers' help. The view owns the model and the delegate, and both it and the delegate
 * reach the control through a link that is cut when the control goes. Changes of selection, by the
 * user or by code, end in selectionMayHaveChanged(), which compares with m_lastIndex and raises
 * Change only for a real difference.
 */
#include "platform/framework/controls/ListBox.h"

#include "platform/framework/Colours.h"
#include "platform/framework/DragItem.h"
#include "platform/framework/FileTypes.h"
#include "platform/framework/Fonts.h"
#include "platform/framework/Graphics.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>

// The rows of text cells.
class ListModel : public QAbstractTableModel
{
  public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A valid parent is a cell, and cells have no children in a flat table.
        return parent.isValid() ? 0 : int(rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : columns; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only text comes from the model; fonts and colours come from the view and the delegate.
        if (role != Qt::DisplayRole || !index.isValid()) {
            return {};
        }
        return cell(index.row(), index.column());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
            return {};
        }
        // A column without a caption gives an empty text, where the base class would show the
        // section's number.
        return section >= 0 && section < headers.size() ? headers.at(section) : QString();
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Rows can be dragged but carry no drop flag, because ListView answers drops itself
        // without asking the model.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled
                               : Qt::NoItemFlags;
    }

    QString cell(int row, int column) const
    {
        // Any position outside the stored cells reads as an empty text, so callers need no check,
        // and a row may hold fewer cells than there are columns.
        if (row < 0 || row >= int(rows.size()) || column < 0) {
            return {};
        }
        const QStringList &cells = rows[std::size_t(row)];
        return column < cells.size() ? cells.at(column) : QString();
    }

    void setColumns(int count)
    {
        // A reset makes the view forget its selection and section sizes; ListBox::setColumnCount()
        // puts the widths back. The rows' cells and the captions are untouched, so those beyond a
        // smaller count come back when it grows again.
        beginResetModel();
        columns = std::max(1, count);
        endResetModel();
    }

    void append(const QStringList &cells)
    {
        const int row = int(rows.size());
        // The row number is announced before the vector grows, as Qt requires; the view relies on
        // the begin and end calls to keep its own rows in step.
        beginInsertRows({}, row, row);
        rows.push_back(cells);
        endInsertRows();
    }

    void setCell(int row, int column, const QString &text)
    {
        if (row < 0 || row >= int(rows.size()) || column < 0) {
            return;
        }
        QStringList &cells = rows[std::size_t(row)];
        // A short row is filled up to the wanted column: writing column 3 of a one-cell row
        // appends three empty cells, then sets the last. A column past the shown ones is stored as
        // well, though not displayed.
        while (cells.size() <= column) {
            cells.append(QString());
        }
        cells[column] = text;
        // The whole row is reported, not just the cell, so a cell painter that draws from a
        // neighbouring cell is run again too.
        emit dataChanged(index(row, 0), index(row, columns - 1));
    }

    // The row must exist; RemoveRow() checks the range before it calls this.
    void remove(int row)
    {
        beginRemoveRows({}, row, row);
        rows.erase(rows.begin() + row);
        endRemoveRows();
    }

    void removeAll()
    {
        beginResetModel();
        rows.clear();
        endResetModel();
    }

    // Each entry is one row, and its length need not match the column count.
    std::vector<QStringList> rows;
    QStringList headers;
    int columns = 1;
};

// Paints a cell: the row's background and selection, then the owner's background and text handlers.
class ListDelegate : public QStyledItemDelegate, public OwnerLink<ListBox>
{
  public:
    ListDelegate(ListBox *owner, QObject *parent) : QStyledItemDelegate(parent), OwnerLink(owner) {}

    // The selected row is marked with a tint of the selection colour over the list's base, and
    // its text keeps the list's text colour: the cell painters draw their text in the
    // appearance's text colour whether the row is selected or not, so it must read on both.
    // The cells of a view share one palette, so the marked colours are worked out again only when
    // the colours they come from change.
    void markSelectionReadably(QPalette &palette) const
    {
        // These five colours are everything the marked colours are worked out from, so comparing
        // them is enough to tell whether the stored result still holds. A colour added to the
        // calculation below has to be added here as well.
        const std::array<QRgb, 5> from = {
            palette.color(QPalette::Active, QPalette::Text).rgba(),
            palette.color(QPalette::Inactive, QPalette::Text).rgba(),
            palette.color(QPalette::Active, QPalette::Base).rgba(),
            palette.color(QPalette::Inactive, QPalette::Base).rgba(),
            palette.color(QPalette::Active, QPalette::Highlight).rgba(),
        };
        if (!m_markedFrom || *m_markedFrom != from) {
            for (int g = 0; g < 2; ++g) {
                const QPalette::ColorGroup group = g == 0 ? QPalette::Active : QPalette::Inactive;
                // Both groups take the active highlight, so the selection is tinted from the same
                // colour when the window is inactive; only the base and text come from the group
                // itself.
                const QColor tint = colours::mix(palette.color(group, QPalette::Base),
                                                 palette.color(QPalette::Active, QPalette::Highlight), 0.4);
                m_marked[g] = colours::readableFill(tint, palette.color(group, QPalette::Text));
            }
            m_markedFrom = from;
        }
        for (int g = 0; g < 2; ++g) {
            const QPalette::ColorGroup group = g == 0 ? QPalette::Active : QPalette::Inactive;
            // A style or painter that picks the highlighted text colour for a selected row thus
            // gets the ordinary text colour.
            palette.setColor(group, QPalette::HighlightedText, palette.color(group, QPalette::Text));
            palette.setColor(group, QPalette::Highlight, m_marked[g]);
        }
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // A column of no width shows nothing, so it is not painted at all.
        if (!m_owner || option.rect.width() <= 0 || option.rect.height() <= 0) {
            return;
        }
        // The palette is changed on a copy made for this cell. Each paint therefore starts from
        // the view's real highlight, never from one that is already tinted.
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        // Without this flag the style has no hovered look to draw.
        item.state &= ~QStyle::State_MouseOver;
        markSelectionReadably(item.palette);
        const QWidget *widget = item.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        // The text is set aside and cleared so that the style draws the panel alone; it is drawn
        // further down if the text handler does not take the cell.
        const QString text = item.text;
        item.text.clear();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, widget);

        const int row = index.row();
        const int column = index.column();
        // This runs after the panel is drawn, so what the handler paints covers the selection
        // mark, and before the text, which stays on top.
        if (m_owner->CellBackgroundPaint) {
            Graphics g(painter, item.rect);
            Control::raise(m_owner->CellBackgroundPaint, g, row, column);
        }
        bool textPainted = false;
        const QFontMetrics metrics(item.font);
        const int x = 2;
        // The baseline that centres the font vertically: with a height of 20, an ascent of 12 and
        // a descent of 4 it is 14, and the text spans 2 to 18.
        const int y = (item.rect.height() + metrics.ascent() - metrics.descent()) / 2;
        if (m_owner->CellTextPaint) {
            Graphics g(painter, item.rect);
            // A handler that returns true has drawn the text; on false the default drawing below
            // still runs.
            textPainted = Control::raise(m_owner->CellTextPaint, g, row, column, x, y);
        }
        if (!textPainted && !text.isEmpty()) {
            painter->save();
            const bool selected = item.state & QStyle::State_Selected;
            painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
            painter->setFont(item.font);
            // Two pixels stay free on each side, so in a column 100 wide the text is cut with an
            // ellipsis at 96.
            const QRect area = item.rect.adjusted(x, 0, -2, 0);
            painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
                              metrics.elidedText(text, Qt::ElideRight, area.width()));
            painter->restore();
        }
    }

  private:
    // Empty until the first paint. Both fields are mutable because painting is const in Qt, yet
    // fills them.
    mutable std::optional<std::array<QRgb, 5>> m_markedFrom;
    // Index 0 is the active group and 1 the inactive one, as in the loops above.
    mutable std::array<QColor, 2> m_marked;
};

// The table view: no hover repaints, no clearing of the selection by clicks outside the rows,
// keys offered to the owner first, and drops of files and folders.
class ListView : public QTableView, public OwnerLink<ListBox>
{
  public:
    explicit ListView(ListBox *owner) : OwnerLink(owner) {}

  protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override
    {
        // Neither a click outside the rows nor a modifier click can leave the list without a selection.
        if (!index.isValid()) {
            return QItemSelectionModel::NoUpdate;
        }
        // Dragging with the button held must not sweep the selection along with the pointer.
        if (event && (event->type() == QEvent::MouseMove)) {
            return QItemSelectionModel::NoUpdate;
        }
        // Modifiers are not looked at, so a Ctrl click on the selected row selects it again
        // instead of clearing it.
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (!index.isValid()) {
            // The base class is not called here, so focus has to be taken by hand for the keys to
            // reach the list.
            setFocus(Qt::MouseFocusReason);
            event->accept();
            return;
        }
        if (m_owner && m_owner->CellClick) {
            const QRect cell = visualRect(index);
            // The handler gets the position inside the cell: a press at (57, 45) in a cell whose
            // corner is at (50, 40) arrives as (7, 5).
            const QPoint at = event->position().toPoint() - cell.topLeft();
            // When the handler returns true the table never sees the press, so the row is not
            // selected and no drag starts from it.
            if (Control::raise(m_owner->CellClick, index.row(), index.column(), at.x(), at.y())) {
                event->accept();
                return;
            }
        }
        QTableView::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        // A move without a button only tracks the hovered row, which nothing shows.
        if (event->buttons() == Qt::NoButton) {
            event->accept();
            return;
        }
        QTableView::mouseMoveEvent(event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (m_owner && m_owner->KeyDown) {
            // A key the handler takes does not reach the table, so an arrow key handled there does
            // not move the selection.
            if (Control::raise(m_owner->KeyDown, keyText(*event))) {
                event->accept();
                return;
            }
        }
        QTableView::keyPressEvent(event);
    }

    bool event(QEvent *event) override
    {
        // Styles mark item views for hover effects when they polish them; the list has none.
        if (event->type() == QEvent::Polish) {
            // The base class goes first because the style sets the hover attribute during this
            // call; clearing it earlier would be undone.
            const bool result = QTableView::event(event);
            setAttribute(Qt::WA_Hover, false);
            viewport()->setAttribute(Qt::WA_Hover, false);
            return result;
        }
        switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::HoverLeave:
            return true;
        default:
            return QTableView::event(event);
        }
    }

    bool viewportEvent(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::HoverLeave:
        case QEvent::Enter:
        case QEvent::Leave:
            // Each paint of a row decodes its picture, so hovering must not repaint anything.
            return true;
        default:
            return QTableView::viewportEvent(event);
        }
    }

    // Entering and moving get the same answer, worked out anew each time from the dragged data.
    void dragEnterEvent(QDragEnterEvent *event) override { offer(event); }
    void dragMoveEvent(QDragMoveEvent *event) override { offer(event); }

    void dragLeaveEvent(QDragLeaveEvent *event) override
    {
        setHighlight(false);
        event->accept();
    }

    void dropEvent(QDropEvent *event) override
    {
        setHighlight(false);
        if (!m_owner || !event->mimeData() || !m_owner->canAccept(*event->mimeData())) {
            event->ignore();
            return;
        }
        // This sets the drop action to the proposed one, so it has to come before dropAction() is
        // read below.
        event->acceptProposedAction();
        // The event's data is not ours to keep once this handler returns, so the parts a later
        // delivery needs, the URLs and the text, are copied. Other formats are not passed on.
        auto copy = std::make_shared<QMimeData>();
        if (event->mimeData()->hasUrls()) {
            copy->setUrls(event->mimeData()->urls());
        }
        if (event->mimeData()->hasText()) {
            copy->setText(event->mimeData()->text());
        }
        const int action = actionNumber(event->dropAction());
        // The drop handler walks folders; it runs once the drag source has been answered.
        QPointer<ListView> self(this);
        QTimer::singleShot(0, this, [self, copy, action] {
            // The control may go between the drop and this call while the view stays, so the link
            // is tested again here.
            if (self && self->m_owner) {
                self->m_owner->deliverDrop(*copy, action);
            }
        });
    }

    void paintEvent(QPaintEvent *event) override
    {
        QTableView::paintEvent(event);
        if (m_highlight) {
            // The frame is painted after the rows and so lies over them. The inset of 1 keeps the
            // 2-pixel line wholly inside the viewport.
            QPainter painter(viewport());
            QPen pen(palette().color(QPalette::Highlight));
            pen.setWidth(2);
            painter.setPen(pen);
            painter.drawRect(viewport()->rect().adjusted(1, 1, -1, -1));
        }
    }

  private:
    template <class Event> void offer(Event *event)
    {
        const bool accepted = m_owner && event->mimeData() && m_owner->canAccept(*event->mimeData());
        setHighlight(accepted);
        if (accepted) {
            event->acceptProposedAction();
        } else {
            event->ignore();
        }
    }

    void setHighlight(bool on)
    {
        // Move events arrive in a stream while dragging, so a repaint is asked for only when the
        // state flips.
        if (m_highlight != on) {
            m_highlight = on;
            viewport()->update();
        }
    }

    // Numbers the drop action for the DropObject handler; an action other than these three gives
    // 0.
    static int actionNumber(Qt::DropAction action)
    {
        switch (action) {
        case Qt::CopyAction:
            return 1;
        case Qt::MoveAction:
            return 2;
        case Qt::LinkAction:
            return 3;
        default:
            return 0;
        }
    }

    // The key as the framework names it: a character, with the control keys as their codes.
    static QString keyText(const QKeyEvent &event)
    {
        switch (event.key()) {
        case Qt::Key_Left:
            return QString(QChar(28));
        case Qt::Key_Right:
            return QString(QChar(29));
        case Qt::Key_Up:
            return QString(QChar(30));
        case Qt::Key_Down:
            return QString(QChar(31));
        case Qt::Key_Return:
        // The main Return key and the keypad's Enter both give 13, so a handler cannot tell them
        // apart.
        case Qt::Key_Enter:
            return QString(QChar(13));
        case Qt::Key_Tab:
            return QString(QChar(9));
        case Qt::Key_Backspace:
            return QString(QChar(8));
        case Qt::Key_Delete:
            return QString(QChar(127));
        case Qt::Key_Escape:
            return QString(QChar(27));
        case Qt::Key_Home:
            return QString(QChar(1));
        case Qt::Key_End:
            return QString(QChar(4));
        case Qt::Key_PageUp:
            return QString(QChar(11));
        case Qt::Key_PageDown:
            return QString(QChar(12));
        default:
            // Other keys give the text they type, which is empty for a key such as Shift on its
            // own.
            return event.text();
        }
    }

    bool m_highlight = false;
};

ListBox::ListBox(const QString &name, QObject *parent)
    : Control(name, parent), m_view(new ListView(this), name)
{
    // The view is the parent of the model and of the delegate below, so both live exactly as long
    // as it does, even when it outlives the control.
    m_model = new ListModel(m_view);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new ListDelegate(this, m_view));
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setShowGrid(false);
    m_view->setSortingEnabled(false);
    m_view->setWordWrap(false);
    m_view->setMouseTracking(false);
    m_view->viewport()->setAttribute(Qt::WA_Hover, false);
    m_view->setDragEnabled(true);
    m_view->setDragDropMode(QAbstractItemView::DragDrop);
    m_view->setDropIndicatorShown(true);
    m_view->setAcceptDrops(true);
    m_view->viewport()->setAcceptDrops(true);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setMinimumSectionSize(1);
    m_view->verticalHeader()->setDefaultSectionSize(m_rowHeight);
    QHeaderView *header = m_view->horizontalHeader();
    // A minimum of 0 lets a column have no width, which hides its content without removing it from
    // the numbering.
    header->setMinimumSectionSize(0);
    // Fixed sections cannot be dragged wider by the user, but resizeSection() still works from
    // code.
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setStretchLastSection(false);
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_view->setFont(fonts::designed(QStringLiteral("SF Pro")));

    // This has to follow setModel(), which gives the view a new selection model; a connection made
    // before it would listen to the old one.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionMayHaveChanged(); });
}

// When a window has already deleted its views, m_view is null and there is nothing left to cut
// off.
ListBox::~ListBox()
{
    // The delegate paints through the control too; the view itself is cut off by its holder.
    if (m_view) {
        if (auto *delegate = dynamic_cast<ListDelegate *>(m_view->itemDelegate())) {
            delegate->detach();
        }
    }
}

QWidget *ListBox::widget() const
{
    return m_view;
}

QTableView *ListBox::view() const
{
    return m_view;
}

int ListBox::ColumnCount() const
{
    return m_model->columns;
}

void ListBox::setColumnCount(int count)
{
    // The widths are read before the reset loses them and put back for the columns that remain;
    // going from 3 columns to 2 drops the third width.
    QList<int> widths;
    for (int i = 0; i < m_model->columns; ++i) {
        widths.append(ColumnWidth(i));
    }
    m_model->setColumns(count);
    for (int i = 0; i < std::min<int>(widths.size(), m_model->columns); ++i) {
        m_view->horizontalHeader()->resizeSection(i, widths.at(i));
    }
    // The reset dropped the selection without a Change. With -1 remembered, picking the row that
    // was selected before counts as a change again.
    m_lastIndex = -1;
}

void ListBox::setColumnWidths(const QString &widths)
{
    const QStringList parts = widths.split(QLatin1Char(','));
    // For three columns, "120, 0, x" sets the first to 120 and the second to 0, and leaves the
    // third as it was because it is no number. Surplus parts are ignored, and columns without a
    // part keep their width.
    for (int i = 0; i < std::min<int>(parts.size(), ColumnCount()); ++i) {
        bool ok = false;
        const int width = parts.at(i).trimmed().toInt(&ok);
        if (ok && width >= 0) {
            m_view->horizontalHeader()->resizeSection(i, width);
        }
    }
}

int ListBox::ColumnWidth(int column) const
{
    return m_view->horizontalHeader()->sectionSize(column);
}

bool ListBox::HasHeading() const
{
    // isHidden() reports the heading's own setting; isVisible() would be false for as long as the
    // window is not shown.
    return !m_view->horizontalHeader()->isHidden();
}

void ListBox::setHasHeading(bool on)
{
    m_view->horizontalHeader()->setVisible(on);
}

QString ListBox::HeaderAt(int column) const
{
    return column >= 0 && column < m_model->headers.size() ? m_model->headers.at(column) : QString();
}

void ListBox::setHeaderAt(int column, const QString &text)
{
    if (column < 0 || column >= ColumnCount()) {
        return;
    }
    // Captions may be set in any order; the gaps before this one are filled with empty texts.
    while (m_model->headers.size() <= column) {
        m_model->headers.append(QString());
    }
    m_model->headers[column] = text;
    emit m_model->headerDataChanged(Qt::Horizontal, column, column);
}

void ListBox::setDefaultRowHeight(int height)
{
    // Zero and negative heights become 1, so a row always takes some room.
    m_rowHeight = std::max(1, height);
    m_view->verticalHeader()->setDefaultSectionSize(m_rowHeight);
}

int ListBox::RowCount() const
{
    return m_model->rowCount();
}

void ListBox::AddRow(const QStringList &cells)
{
    m_model->append(cells);
}

QString ListBox::Cell(int row, int column) const
{
    return m_model->cell(row, column);
}

void ListBox::setCell(int row, int column, const QString &text)
{
    m_model->setCell(row, column, text);
}

void ListBox::RemoveRow(int row)
{
    if (row < 0 || row >= RowCount()) {
        return;
    }
    // The selection moves up with its row when a row above it goes; removing the selected row
    // leaves no row selected, rather than silently selecting its neighbour, and reports no change:
    // whoever removes the shown row keeps showing what it showed until the user picks another.
    const bool selectedGoes = ListIndex() == row;
    if (selectedGoes) {
        m_lastIndex = -1;
    } else if (m_lastIndex > row) {
        --m_lastIndex;
    }
    {
        // While the row goes, Qt may select a neighbour by itself. Blocking keeps that passing
        // state from raising Change; the model's own signals still reach the view, which needs
        // them to drop the row.
        const QSignalBlocker quiet(m_view->selectionModel());
        m_model->remove(row);
        if (selectedGoes) {
            m_view->selectionModel()->clearSelection();
        }
    }
    if (selectedGoes) {
        // The view was not told of the cleared selection while the signals were blocked, so it is
        // asked to repaint.
        m_view->viewport()->update();
    }
    selectionMayHaveChanged();
}

void ListBox::RemoveAllRows()
{
    {
        const QSignalBlocker quiet(m_view->selectionModel());
        m_model->removeAll();
    }
    // Unlike removing the selected row, emptying the list reports the loss: with row 3 selected
    // before, the index is now -1 and Change is raised once, after the rows are gone.
    selectionMayHaveChanged();
}

int ListBox::ListIndex() const
{
    // The selection is read, not the current index, because clearing the selection leaves the
    // current index where it was.
    const QModelIndexList rows = m_view->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ListBox::setListIndex(int row)
{
    if (row == -1) {
        m_view->selectionModel()->clearSelection();
        return;
    }
    // Other rows out of range are ignored and keep the present selection; only -1 clears it.
    if (row < 0 || row >= RowCount()) {
        return;
    }
    const QModelIndex index = m_model->index(row, 0);
    // Moving the current index along with the selection makes the arrow keys continue from this
    // row.
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    m_view->scrollTo(index);
}

void ListBox::setFont(const QFont &font)
{
    m_view->setFont(font);
    // The font is the rows'; the header keeps the desktop's own.
    m_view->horizontalHeader()->setFont(fonts::designed(QStringLiteral("SF Pro")));
}

QFont ListBox::font() const
{
    return m_view->font();
}

void ListBox::AcceptFileDrop(const QString &typeNames)
{
    // Calls add up: "a" followed by "b" gives "a;b". Until the first call the list refuses every
    // drop.
    m_acceptedTypes = m_acceptedTypes.isEmpty() ? typeNames : m_acceptedTypes + QLatin1Char(';') + typeNames;
}

bool ListBox::canAccept(const QMimeData &data) const
{
    if (m_acceptedTypes.isEmpty() || !data.hasUrls()) {
        return false;
    }
    const DragItem items = DragItem::fromMimeData(data);
    for (const DragItem::Entry &entry : items.entries()) {
        if (entry.folderItem.isNull()) {
            continue;
        }
        // One folder or one file of an accepted type is enough for the whole drag. The drop then
        // delivers all its items, so the handler still has to sort out those that do not match.
        if (entry.folderItem.isFolder() || filetypes::matches(entry.folderItem.name(), m_acceptedTypes)) {
            return true;
        }
    }
    return false;
}

void ListBox::deliverDrop(const QMimeData &data, int action)
{
    DragItem item = DragItem::fromMimeData(data);
    Control::raise(DropObject, item, action);
}

void ListBox::Invalidate()
{
    // The rows are painted on the viewport, so that is the widget to update, not the view around
    // it.
    m_view->viewport()->update();
}

void ListBox::InvalidateRow(int row)
{
    if (row < 0 || row >= RowCount()) {
        return;
    }
    // The first column's cell supplies only the top and height; the strip runs over the viewport's
    // full width and so covers every column. A row scrolled out of sight lies outside the viewport
    // and costs no painting.
    const QRect first = m_view->visualRect(m_model->index(row, 0));
    m_view->viewport()->update(QRect(0, first.top(), m_view->viewport()->width(), first.height()));
}

void ListBox::selectionMayHaveChanged()
{
    const int now = ListIndex();
    if (now == m_lastIndex) {
        return;
    }
    // Stored before the handler runs, so a handler that changes the selection itself is compared
    // with the new index, and the nested call raises its own Change correctly.
    m_lastIndex = now;
    Control::raise(Change);
}
