// The three adders through the main window: the open panel, the folder walk and drops, with
// their refresh rules, endings, links, cycles and skipped bundles.
#include "mainwindow/Window1.h"
#include "photolist/FileTypes1.h"
#include "platform/appkit/OpenPanel.h"
#include "platform/framework/DragItem.h"
#include "platform/framework/Resources.h"
#include "platform/framework/controls/Label.h"
#include "platform/framework/controls/ListBox.h"
#include "platform/framework/services/FolderDialog.h"
#include "platform/framework/services/MessageDialog.h"
#include "tests/photolist/ListWindowTest.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest/QTest>

namespace {

// Runs the adder tests against the shared main window, with scripted services in place of the open
// panel, the folder dialog and the message dialog. A test queues answers, calls an adder, then
// checks the dialogs shown, the rows and the count label.
class Adders : public ListWindowTest
{
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // a null window would be used below.
        if (HasFatalFailure()) {
            return;
        }
        // The window is shared by the tests, so a folder left by an earlier one would change where
        // the dialogs open.
        window->thefolder = FolderItem();
        auto panel = std::make_unique<ScriptedOpenPanelService>();
        // The service is about to take ownership, so the plain pointer is saved before the move.
        // It is valid only until TearDown replaces the instance.
        panels = panel.get();
        OpenPanelService::setInstance(std::move(panel));
        // These two services are members of the fixture and only their addresses are passed, so
        // TearDown must take them out before the fixture is destroyed.
        FolderDialogService::setInstance(&folders);
        MessageDialogService::setInstance(&questions);
        // Every refresh of the count shows up as the label's text when the next row arrives.
        connection = QObject::connect(list()->view()->model(), &QAbstractItemModel::rowsInserted,
                                      [this] { seenCounts.append(window->numberofphotos()->Text()); });
    }

    void TearDown() override
    {
        // The handler uses this fixture, while the window and its list live on for the next test.
        QObject::disconnect(connection);
        OpenPanelService::setInstance(nullptr);
        FolderDialogService::setInstance(nullptr);
        MessageDialogService::setInstance(nullptr);
        ListWindowTest::TearDown();
    }

    ListBox *list() { return window->PhotoList(); }

    QStringList names()
    {
        QStringList out;
        for (int row = 0; row < list()->RowCount(); ++row) {
            // Column 1 holds the file name, column 2 the full path.
            out << list()->Cell(row, 1);
        }
        return out;
    }

    // The distinct counts the label showed while rows were being added.
    QStringList refreshes()
    {
        // Equal neighbours are folded into one. With 25 files refreshed at every tenth, rows 1 to
        // 10 arrive under 0, rows 11 to 20 under 10 and the rest under 20, which gives 0, 10, 20.
        // A refresh after the last row does not appear here.
        QStringList out;
        for (const QString &text : seenCounts) {
            if (out.isEmpty() || out.last() != text) {
                out << text;
            }
        }
        return out;
    }

    ScriptedOpenPanelService *panels = nullptr;
    ScriptedFolderDialog folders;
    ScriptedMessageDialog questions;
    QMetaObject::Connection connection;
    QStringList seenCounts;
};

TEST_F(Adders, OpenPanelOffersTheTypesAndRefreshesEveryTenthFile)
{
    QStringList chosen;
    for (int i = 1; i <= 25; ++i) {
        chosen << touch(QStringLiteral("picked/photo%1.JPG").arg(i, 2, 10, QLatin1Char('0')));
    }
    panels->answers = {chosen};
    window->loadfiles();

    ASSERT_EQ(panels->shown.size(), 1u);
    const OpenPanel &panel = panels->shown.front();
    EXPECT_EQ(panel.prompt, "Add Photos to List");
    EXPECT_TRUE(panel.allowsMultipleSelection);
    EXPECT_FALSE(panel.canChooseDirectories);
    EXPECT_EQ(panel.directory, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    ASSERT_EQ(panel.fileTypes.size(), 18u);
    EXPECT_EQ(panel.fileTypes[0].name, "image/jpeg");
    EXPECT_EQ(panel.fileTypes[0].extensions, ".jpg;.jpe;.jpeg;.jfif");
    EXPECT_EQ(panel.fileTypes[0].uti, "public.jpeg");
    EXPECT_EQ(panel.fileTypes[2].name, "image/heic");
    EXPECT_EQ(panel.fileTypes[3].name, "image/x-tiff");
    EXPECT_EQ(panel.fileTypes[3].uti, "");
    EXPECT_EQ(panel.fileTypes[17].name, "image/nrw");
    EXPECT_TRUE(panel.nameFilters().front().contains("*.jfif"));

    EXPECT_EQ(refreshes(), (QStringList{"0", "10", "20"}));
    // The last five files reach no tenth, so this count comes from the refresh that ends
    // loadfiles.
    EXPECT_EQ(window->numberofphotos()->Text(), "25");
    EXPECT_EQ(window->thefolder, FolderItem(root.filePath("picked")));
    for (int row = 0; row < list()->RowCount(); ++row) {
        for (int cell : {0, 3, 4, 5}) {
            EXPECT_EQ(list()->Cell(row, cell), "");
        }
    }
    EXPECT_EQ(list()->Cell(0, 2), chosen.front());

    // The next panel opens in the folder of the last chosen file.
    panels->answers = {{touch("elsewhere/one.heic")}};
    window->loadfiles();
    EXPECT_EQ(panels->shown.back().directory, root.filePath("picked"));
    EXPECT_EQ(window->numberofphotos()->Text(), "26") << "HEIC is always taken from the panel";
}

TEST_F(Adders, RejectedTenthFileMakesNoRefresh)
{
    QStringList chosen;
    for (int i = 1; i <= 25; ++i) {
        // File 10 is the text file. Counting goes by position in the chosen list, but only an
        // accepted file refreshes, so the first refresh comes at file 20, when 19 rows are in the
        // list.
        chosen << touch(QStringLiteral("f%1.%2").arg(i).arg(i == 10 ? "txt" : "png"));
    }
    panels->answers = {chosen};
    window->loadfiles();
    EXPECT_EQ(refreshes(), (QStringList{"0", "19"}));
    EXPECT_EQ(window->numberofphotos()->Text(), "24");
    EXPECT_EQ(window->thefolder, FolderItem(root.path())) << "the last file counts, accepted or not";
}

TEST_F(Adders, CancelledDialogsAddNothingAndShowTheCount)
{
    // No answers are queued, so both dialogs count as cancelled. The stale text shows that the
    // label is rewritten even then, and a cancelled folder choice asks no question about sub
    // folders.
    window->numberofphotos()->setText("stale");
    window->loadfiles();
    EXPECT_EQ(window->numberofphotos()->Text(), "0");
    window->numberofphotos()->setText("stale");
    window->Loadfolders();
    EXPECT_EQ(window->numberofphotos()->Text(), "0");
    EXPECT_TRUE(questions.shown.empty());
    EXPECT_TRUE(window->folderselect.isNull());
    EXPECT_TRUE(window->thefolder.isNull());
}

TEST_F(Adders, FolderWalkAsksAboutSubFoldersAndWalksDepthFirst)
{
    touch("trip/a.jpg");
    touch("trip/b/inner.nef");
    touch("trip/b/deeper/x.TIFF");
    touch("trip/c.heic");
    touch("trip/notes.txt");
    touch("trip/.hidden/secret.png");
    touch("trip/._a.jpg");
    touch("trip/Viewer.app/Contents/MacOS/inside.jpg");
    touch("trip/Filters.bundle/Contents/inside.png");
    // The first link points to a photo and is added under its target's name; the second points
    // back to the folder being walked, so following it blindly would repeat the walk.
    ASSERT_TRUE(QFile::link(root.filePath("trip/a.jpg"), root.filePath("trip/z-alias.png")));
    ASSERT_TRUE(QFile::link(root.filePath("trip"), root.filePath("trip/b/loop")));

    folders.answers = {FolderItem(root.filePath("trip"))};
    // 0 answers Yes and 2 answers No, as the two walks in this test show.
    questions.answers = {0};
    window->Loadfolders();

    ASSERT_EQ(questions.shown.size(), 1u);
    const MessageDialog &asked = questions.shown.front();
    EXPECT_EQ(asked.Title, "Load All Sub Folders");
    EXPECT_EQ(asked.Message, "Do You Want to Load All Images in All Sub Folders?");
    EXPECT_EQ(asked.Explanation, "By selecting 'Yes', All Images from the Sub Folders would be included in the list.");
    EXPECT_EQ(asked.ActionButton.Caption, "Yes");
    EXPECT_EQ(asked.AlternateActionButton.Caption, "No");
    EXPECT_TRUE(asked.AlternateActionButton.Visible);
    EXPECT_FALSE(asked.CancelButton.Visible);
    EXPECT_EQ(folders.shown.front().InitialFolder,
              FolderItem(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)));

    // Hidden items are walked and added; bundles and applications are skipped; the link cycle
    // ends; an alias gives the name and path of what it points to.
    EXPECT_EQ(names(), (QStringList{"._a.jpg", "secret.png", "a.jpg", "x.TIFF", "inner.nef", "c.heic", "a.jpg"}))
        << names().join(", ").toStdString();
    // Entries go in name order and a folder is walked when its turn comes: .hidden gives
    // secret.png before a.jpg, and b gives x.TIFF from deeper before inner.nef. The seventh row is
    // z-alias.png, shown as a.jpg with that file's path.
    EXPECT_EQ(list()->Cell(6, 2), root.filePath("trip/a.jpg"));
    EXPECT_EQ(window->numberofphotos()->Text(), "7");
    EXPECT_EQ(window->thefolder, FolderItem(root.filePath("trip")));
    EXPECT_EQ(window->stuffinside, FolderItem(root.filePath("trip")));

    // "No" walks the chosen folder alone; the same folder added twice is listed twice.
    folders.answers = {FolderItem(root.filePath("trip"))};
    questions.answers = {2};
    window->Loadfolders();
    EXPECT_EQ(folders.shown.back().InitialFolder, FolderItem(root.filePath("trip")));
    // The four new rows are ._a.jpg, a.jpg, c.heic and the alias; the photos in .hidden and b are
    // left out.
    EXPECT_EQ(list()->RowCount(), 7 + 4);
    EXPECT_EQ(names().mid(7), (QStringList{"._a.jpg", "a.jpg", "c.heic", "a.jpg"}));
}

TEST_F(Adders, BigFolderRefreshesAtEachHundredthPhoto)
{
    for (int i = 0; i < 250; ++i) {
        touch(QStringLiteral("many/p%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
    }
    window->loadrecursive(FolderItem(root.filePath("many")), false);
    EXPECT_EQ(refreshes(), (QStringList{"0", "100", "200"}));
    EXPECT_EQ(window->numberofphotos()->Text(), "200") << "the walk leaves the last refresh to its caller";
}

TEST_F(Adders, HundredthItemThatIsAFolderRefreshesNothing)
{
    // Items are counted by position in the folder: 99 photos, then b-folder as the hundredth, then
    // c.jpg. A refresh at the folder would make c.jpg arrive under 99, but the label must still
    // read 0 then.
    for (int i = 0; i < 99; ++i) {
        touch(QStringLiteral("mixed/a%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    }
    QDir().mkpath(root.filePath("mixed/b-folder"));
    touch("mixed/c.jpg");
    window->loadrecursive(FolderItem(root.filePath("mixed")), true);
    EXPECT_EQ(refreshes(), (QStringList{"0"}));
    EXPECT_EQ(list()->RowCount(), 100);
}

TEST_F(Adders, DropsAddFilesAndWalkFolders)
{
    const QString photo = touch("drop/one.jpg");
    touch("drop/folder/two.png");
    touch("drop/folder/sub/three.dng");
    touch("drop/folder/sub/four.HEIC");
    QMimeData data;
    // The text file is no photo type and adds no row. The folder is walked with its sub folders,
    // and sub comes before two.png by name.
    data.setUrls({QUrl::fromLocalFile(photo), QUrl::fromLocalFile(root.filePath("drop/folder")),
                  QUrl::fromLocalFile(touch("drop/readme.txt"))});
    ASSERT_TRUE(list()->canAccept(data));
    list()->deliverDrop(data, 1);
    EXPECT_EQ(names(), (QStringList{"one.jpg", "four.HEIC", "three.dng", "two.png"}));
    EXPECT_EQ(window->numberofphotos()->Text(), "4");
}

TEST_F(Adders, DropStopsAtTheFirstItemWithoutAFile)
{
    const QString first = touch("clip/first.jpg");
    const QString third = touch("clip/third.jpg");
    // The middle entry holds only text. The handler stops there instead of skipping it, so
    // third.jpg is not added, yet first.jpg stays and the label is brought up to date.
    DragItem drop({{FolderItem(first), {}}, {FolderItem(), "a text clipping"}, {FolderItem(third), {}}});
    window->PhotoList_DropObject(list(), drop, 0);
    EXPECT_EQ(names(), QStringList{"first.jpg"});
    EXPECT_EQ(window->numberofphotos()->Text(), "1");
}

// Each refresh point paints the count label there and then, while the adder is still running:
// the pauses handle no events, so a label that only asked for a later repaint stayed frozen.
TEST_F(Adders, EveryRefreshPointPaintsTheCountAtOnce)
{
    // Qt paints only a widget that is on screen, so the window is shown and exposed first, and the
    // paints this causes are used up before the watch is installed.
    window->Show();
    QWidget *label = window->numberofphotos()->widget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(label->window()));
    QCoreApplication::processEvents();

    struct PaintWatch : QObject {
        Label *label = nullptr;
        QStringList painted;
        // Notes the text at the moment of painting and returns false, so the label still gets the
        // event.
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint) {
                painted << label->Text();
            }
            return false;
        }
    } watch;
    watch.label = window->numberofphotos();
    label->installEventFilter(&watch);

    for (int i = 0; i < 250; ++i) {
        touch(QStringLiteral("many/p%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
    }
    window->loadrecursive(FolderItem(root.filePath("many")), false);
    // No events are handled between the call and this check, so a repaint that was only requested
    // would be absent from the list.
    EXPECT_EQ(watch.painted, (QStringList{"100", "200"})) << "folder walk";

    QStringList chosen;
    for (int i = 0; i < 25; ++i) {
        chosen << touch(QStringLiteral("picked/f%1.png").arg(i));
    }
    panels->answers = {chosen};
    // Lets any waiting repaint happen now and then drops it from the record, so the next list
    // holds only what loadfiles paints itself.
    QCoreApplication::processEvents();
    watch.painted.clear();
    window->loadfiles();
    // The list already held 250 photos, so the tenth and twentieth files make 260 and 270. The
    // final count of 275 is not painted within the call.
    EXPECT_EQ(watch.painted, (QStringList{"260", "270"})) << "open panel";

    std::vector<DragItem::Entry> dropped;
    for (int i = 0; i < 150; ++i) {
        dropped.push_back({FolderItem(touch(QStringLiteral("dropped/d%1.dng").arg(i))), {}});
    }
    DragItem drop(std::move(dropped));
    QCoreApplication::processEvents();
    watch.painted.clear();
    window->PhotoList_DropObject(list(), drop, 0);
    // The list held 275 rows, and the refresh comes when 99 dropped photos have been added: 275 +
    // 99 = 374.
    EXPECT_EQ(watch.painted, (QStringList{"374"})) << "drop, refreshed before its 100th item";
    label->removeEventFilter(&watch);
}

} // namespace
