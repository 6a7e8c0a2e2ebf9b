/*
 * Drives the list box from code, with simulated clicks and keys, through painting and through file
 * drops. For most tests a fixture builds a fresh list in a shown window, and its Change handler
 * appends the selected row to a record; tests compare that record to see what was reported and in
 * which order, and clear it after their preparations. The drop test needs no window: it makes its
 * own list, registers a file type and hands over the dropped data directly.
 */
#include "platform/framework/DragItem.h"
#include "platform/framework/FileTypes.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/controls/ListBox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QMimeData>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace
{

// A list as the main window designs it, shown in a host widget so that it paints and takes input.
class ListBoxTest : public ::testing::Test
{
  protected:
    // Runs before each test. Waiting for exposure lets the list be laid out and painted, and
    // waiting for activation is needed because key focus goes to the active window only.
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->resize(300, 600);
        list = new ListBox(QStringLiteral("PhotoList"), host.get());
        list->widget()->setParent(host.get());
        list->setDesignedGeometry(0, 0, 284, 574, {true, true, true, true});
        list->setColumnCount(7);
        // The widths are read from text, where 00 counts as 0 like the plain zeros. Only column 0
        // can be seen.
        list->setColumnWidths(QStringLiteral("300,0,0,00,00,0,0"));
        list->setDefaultRowHeight(110);
        list->setHasHeading(true);
        list->setHeaderAt(0, QStringLiteral("Preview"));
        // The handler asks the list for its index, so the new selection must be in place before
        // Change is raised.
        list->Change = [this] { changes.push_back(list->ListIndex()); };
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }

    // Six values go into the seven columns: column 0 stays empty, column 1 takes the file name and
    // column 2 the path.
    void addRows(int count)
    {
        for (int i = 0; i < count; ++i) {
            list->AddRow({QString(), QStringLiteral("photo%1.jpg").arg(i),
                          QStringLiteral("/p/photo%1.jpg").arg(i), QString(), QString(), QString()});
        }
    }

    // A Qt table view paints its cells and takes the mouse in its viewport, so clicks go there;
    // keys go to the view itself.
    QWidget *viewport() const { return list->view()->viewport(); }
    // Runs the chain of posted update events to its end.
    static void settle()
    {
        // Handling one event may post another, so a single pass is not enough; five passes keep
        // the wait bounded.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    // visualRect() is in viewport coordinates, which fits clicks sent to viewport().
    QPoint rowCentre(int row) const
    {
        return list->view()->visualRect(list->view()->model()->index(row, 0)).center();
    }

    std::unique_ptr<QWidget> host;
    // Made in SetUp with host as its parent; the fixture does not delete it itself.
    ListBox *list = nullptr;
    std::vector<int> changes;
};

TEST_F(ListBoxTest, DesignedColumnsShowOneWideColumnWithoutHorizontalScrolling)
{
    EXPECT_EQ(list->ColumnCount(), 7);
    EXPECT_EQ(list->ColumnWidth(0), 300);
    for (int column = 1; column < 7; ++column) {
        EXPECT_EQ(list->ColumnWidth(column), 0) << column;
    }
    // Column 0 is 300 wide in a list of 284, so a scroll bar shown as needed would appear.
    EXPECT_EQ(list->view()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(list->view()->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(list->HeaderAt(0), QStringLiteral("Preview"));
    EXPECT_EQ(list->ListIndex(), -1);
}

TEST_F(ListBoxTest, SelectingFromCodeRaisesChangeBeforeReturningAndOnlyOnChange)
{
    addRows(3);
    list->setListIndex(1);
    ASSERT_EQ(changes, std::vector<int>{1}); // raised inside the call
    list->setListIndex(1);
    EXPECT_EQ(changes.size(), 1u) << "the same row again is no change";
    list->setListIndex(7);
    list->setListIndex(-5);
    EXPECT_EQ(list->ListIndex(), 1) << "an index outside the rows keeps the selection";
    EXPECT_EQ(changes.size(), 1u);
    // Unlike -5, which is ignored, -1 is a request to select nothing, and it is reported.
    list->setListIndex(-1);
    EXPECT_EQ(changes, (std::vector<int>{1, -1}));
}

TEST_F(ListBoxTest, RemovingARowIsQuietAndClearingAllIsReported)
{
    addRows(4);
    list->setListIndex(2);
    changes.clear();
    // Of rows 0 to 3, row 2 is selected. Taking out row 0 makes it row 1, and taking out row 1
    // then removes the selection itself. The Change record stays empty through both.
    list->RemoveRow(0);
    EXPECT_EQ(list->ListIndex(), 1) << "the selected row moved up with the removal above it";
    EXPECT_TRUE(changes.empty());
    list->RemoveRow(1);
    EXPECT_EQ(list->ListIndex(), -1);
    EXPECT_TRUE(changes.empty()) << "removing the selected row leaves nothing selected, quietly";
    list->setListIndex(0);
    EXPECT_EQ(changes, std::vector<int>{0}) << "a later selection is still reported";
    list->RemoveRow(99); // outside the rows: nothing happens
    EXPECT_EQ(list->RowCount(), 2);
    list->setListIndex(0);
    changes.clear();
    // Row 0 is selected at this point. Unlike RemoveRow, clearing the list reports the lost
    // selection, once, as -1.
    list->RemoveAllRows();
    EXPECT_EQ(list->RowCount(), 0);
    EXPECT_EQ(changes, std::vector<int>{-1});
    EXPECT_EQ(list->Cell(0, 1), QString()) << "a cell outside the rows reads empty";
}

TEST_F(ListBoxTest, ClicksSelectRowsButClickingBelowThemKeepsTheSelection)
{
    addRows(2);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, rowCentre(1));
    EXPECT_EQ(list->ListIndex(), 1);
    EXPECT_EQ(changes, std::vector<int>{1});
    // Two rows of 110 end far above the bottom of the viewport, so this click hits no row.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, QPoint(100, viewport()->height() - 10));
    // In a Qt view a Ctrl-click can switch a selected row off; here the row has to stay selected.
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(1));
    EXPECT_EQ(list->ListIndex(), 1);
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(ListBoxTest, KeysGoToKeyDownFirstAndArrowsMoveTheSelection)
{
    addRows(3);
    list->setListIndex(0);
    changes.clear();
    std::vector<QString> keys;
    bool consume = false;
    list->KeyDown = [&](const QString &key) {
        keys.push_back(key);
        // Returning true keeps the key from the list. KeyDown sees the key either way, which is
        // why both presses of the arrow are recorded.
        return consume;
    };
    list->view()->setFocus();
    QTest::keyClick(list->view(), Qt::Key_Down);
    EXPECT_EQ(list->ListIndex(), 1);
    EXPECT_EQ(changes, std::vector<int>{1});
    consume = true;
    QTest::keyClick(list->view(), Qt::Key_Down);
    EXPECT_EQ(list->ListIndex(), 1) << "a consumed key is not handled by the list";
    QTest::keyClick(list->view(), Qt::Key_A);
    // The down arrow arrives as character 31, a letter as its own text.
    EXPECT_EQ(keys, (std::vector<QString>{QString(QChar(31)), QString(QChar(31)), QStringLiteral("a")}));
}

TEST_F(ListBoxTest, CellsArePaintedWithTheirTopLeftAsOrigin)
{
    addRows(2);
    std::vector<std::tuple<int, int, int, int>> painted; // row, column, width, height
    list->CellBackgroundPaint = [&](Graphics &g, int row, int column) {
        // The width noted is the full 300 of the column, although the list shows no more than 284
        // of it.
        painted.emplace_back(row, column, g.Width(), g.Height());
        g.setDrawingColor(row == 0 ? Qt::red : Qt::blue);
        g.FillRect(0, 0, 10, 10);
        return true;
    };
    const QImage shot = viewport()->grab().toImage();
    ASSERT_FALSE(painted.empty());
    for (const auto &[row, column, width, height] : painted) {
        EXPECT_EQ(column, 0) << "columns of no width are not painted";
        EXPECT_EQ(width, 300);
        EXPECT_EQ(height, 110);
    }
    // The grabbed image is in device pixels and the cell positions are not: at a ratio of 2, point
    // (5, 5) is found at (10, 10).
    const qreal ratio = shot.devicePixelRatio();
    const QPoint first = list->view()->visualRect(list->view()->model()->index(0, 0)).topLeft();
    const QPoint second = list->view()->visualRect(list->view()->model()->index(1, 0)).topLeft();
    EXPECT_EQ(shot.pixelColor((first + QPoint(5, 5)) * ratio), QColor(Qt::red));
    // Both handler calls fill at (0, 0). The blue square is found in row 1 only if the origin was
    // moved to that cell; a fixed origin would put it at the top.
    EXPECT_EQ(shot.pixelColor((second + QPoint(5, 5)) * ratio), QColor(Qt::blue));
    // Lies outside the 10 x 10 square, so the fill must not have spread over the cell.
    EXPECT_NE(shot.pixelColor((second + QPoint(20, 20)) * ratio), QColor(Qt::blue));
}

TEST_F(ListBoxTest, HoveringDoesNotRepaintRows)
{
    addRows(3);
    int paints = 0;
    list->CellBackgroundPaint = [&](Graphics &, int, int) {
        ++paints;
        return false;
    };
    viewport()->repaint();
    // Paints still pending have to be counted before the baseline is taken, or they would look
    // like repaints caused by hovering.
    settle();
    const int before = paints;
    // Shows that the handler is called at all; otherwise the final comparison would hold as 0
    // equals 0.
    ASSERT_GT(before, 0);
    for (int row = 0; row < 3; ++row) {
        QTest::mouseMove(viewport(), rowCentre(row));
        // Lets a repaint posted by the move happen now, so that it is counted.
        settle();
    }
    QTest::mouseMove(viewport(), QPoint(5, 5));
    settle();
    EXPECT_EQ(paints, before);
}

TEST_F(ListBoxTest, AnErrorInAPaintHandlerPaintsTheDefaultWay)
{
    addRows(1);
    // Qt does not support exceptions that pass through its event handling, so the list has to stop
    // this one inside the paint.
    list->CellBackgroundPaint = [](Graphics &, int, int) -> bool { throw std::runtime_error("no picture"); };
    EXPECT_NO_THROW(viewport()->grab());
}

TEST(ListBoxDrops, FoldersAndAcceptedFilesReachDropObjectInTheirOrder)
{
    // The registered types are shared by the whole program, so the test starts from none and
    // leaves none behind.
    filetypes::clear();
    filetypes::Register(FileType{QStringLiteral("image/jpeg"),
                                 QStringLiteral(".jpg;.jpe;.jpeg;.jfif"),
                                 {},
                                 {},
                                 {},
                                 true,
                                 {},
                                 QStringLiteral("public.jpeg")});
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    // The files stay empty, so only the name can decide the type. The capital JPG has to match the
    // .jpg registered in small letters.
    for (const char *name : {"a.JPG", "notes.txt"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const auto urls = [&](std::initializer_list<const char *> names) {
        QList<QUrl> list;
        for (const char *name : names) {
            list.append(QUrl::fromLocalFile(dir.filePath(QString::fromLatin1(name))));
        }
        return list;
    };

    ListBox list(QStringLiteral("PhotoList"));
    QMimeData textOnly;
    textOnly.setUrls(urls({"notes.txt"}));
    EXPECT_FALSE(list.canAccept(textOnly)) << "nothing is accepted before AcceptFileDrop";
    // The second type is not registered; the call takes it all the same, and it does not open the
    // list to other files.
    list.AcceptFileDrop(QStringLiteral("image/jpeg;image/unknown"));
    EXPECT_FALSE(list.canAccept(textOnly));
    QMimeData folder;
    folder.setUrls(urls({"sub"}));
    // Folders are accepted although no file type was named for them.
    EXPECT_TRUE(list.canAccept(folder));
    QMimeData plain;
    plain.setText(QStringLiteral("just text"));
    EXPECT_FALSE(list.canAccept(plain));

    QMimeData mixed;
    QList<QUrl> items = urls({"a.JPG"});
    items.append(QUrl(QStringLiteral("https://example.invalid/page")));
    items.append(urls({"sub"}));
    mixed.setUrls(items);
    // One acceptable entry is enough: the web address between the file and the folder does not
    // spoil the drop. It keeps its place and arrives as a null item.
    ASSERT_TRUE(list.canAccept(mixed));
    std::vector<QString> seen;
    int seenAction = -1;
    list.DropObject = [&](DragItem &item, int action) {
        seenAction = action;
        // The item already stands on its first entry when the handler is called, so it is read
        // before NextItem(); a plain while loop would skip that entry.
        do {
            seen.push_back(item.FolderItem().isNull() ? QStringLiteral("<none>") : item.FolderItem().name());
        } while (item.NextItem());
        EXPECT_FALSE(item.NextItem()) << "the cursor stays past the end";
    };
    // The action number is handed through to the handler unchanged.
    list.deliverDrop(mixed, 1);
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("a.JPG"), QStringLiteral("<none>"),
                                          QStringLiteral("sub")}));
    EXPECT_EQ(seenAction, 1);
    filetypes::clear();
}

} // namespace
