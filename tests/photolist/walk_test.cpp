// The folder walk over trees that links make hard: cycles, diamonds, a link into /sys, and the
// rows and their order against a plain walk that resolves every entry on its own.
#include "mainwindow/Window1.h"
#include "photolist/adding/Endings.h"
#include "photolist/adding/Watching.h"
#include "platform/framework/Resources.h"
#include "platform/framework/controls/ListBox.h"
#include "platform/launchservices/LaunchServices.h"
#include "tests/photolist/ListWindowTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <set>
#include <stdexcept>
#include <utility>

#include <sys/stat.h>
#include <sys/types.h>

namespace {

using Row = std::pair<QString, QString>; // name and path, cells 1 and 2

class Walk : public ListWindowTest
{
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Every folder the walk enters, by device and inode; a second entry ends the walk at once,
        // so that a walk that would go round for ever fails quickly instead.
        photolist::setFolderWatcher([this](const FolderItem &folder) {
            struct stat info = {};
            if (::stat(QFile::encodeName(folder.nativePath()).constData(), &info) != 0) {
                throw std::runtime_error("entered a folder that cannot be looked at: " +
                                         folder.nativePath().toStdString());
            }
            if (!entered.insert({quint64(info.st_dev), quint64(info.st_ino)}).second) {
                throw std::runtime_error("entered twice: " + folder.nativePath().toStdString());
            }
            enteredPaths << folder.nativePath();
        });
    }

    void TearDown() override
    {
        photolist::setFolderWatcher({});
        ListWindowTest::TearDown();
    }

    void link(const QString &target, const QString &relative)
    {
        const QString path = root.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(QFile::link(target, path)) << path.toStdString();
    }

    std::vector<Row> rows()
    {
        std::vector<Row> out;
        ListBox *list = window->PhotoList();
        for (int row = 0; row < list->RowCount(); ++row) {
            out.emplace_back(list->Cell(row, 1), list->Cell(row, 2));
        }
        return out;
    }

    std::set<std::pair<quint64, quint64>> entered;
    QStringList enteredPaths;
};

// The distinct files that `find -L` reaches under a folder, by their resolved paths.
QSet<QString> filesFindReaches(const QString &folder)
{
    QProcess find;
    find.start(QStringLiteral("find"), {QStringLiteral("-L"), folder, QStringLiteral("-type"), QStringLiteral("f")});
    EXPECT_TRUE(find.waitForFinished(60000));
    QSet<QString> files;
    for (const QString &line : QString::fromUtf8(find.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        files << QFileInfo(line).canonicalFilePath();
    }
    return files;
}

TEST_F(Walk, LinkGraphWithCyclesAndDiamondsEntersEachFolderOnce)
{
    touch("graph/a/photo1.jpg");
    link("../c", "graph/a/to-c");  // c is met first through here
    link("..", "graph/a/up");      // back to the start
    touch("graph/b/photo2.JPG");
    link("../a", "graph/b/to-a");  // a second way into a
    link(".", "graph/b/self");
    touch("graph/c/photo3.png");
    touch("graph/c/d/photo4.tif");
    link("../../a", "graph/c/d/back"); // a is being walked when this is met
    link("c", "graph/e-link");         // a third way into c

    window->loadrecursive(FolderItem(root.filePath("graph")), true);

    const QString g = FolderItem(root.filePath("graph")).nativePath();
    const std::vector<Row> expected = {{"photo1.jpg", g + "/a/photo1.jpg"},
                                       {"photo4.tif", g + "/c/d/photo4.tif"},
                                       {"photo3.png", g + "/c/photo3.png"},
                                       {"photo2.JPG", g + "/b/photo2.JPG"}};
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(enteredPaths, (QStringList{g, g + "/a", g + "/c", g + "/c/d", g + "/b"}));

    // find -L reaches the same files, only some of them more than once over the diamonds.
    QSet<QString> listed;
    for (const Row &row : rows()) {
        listed << row.second;
    }
    EXPECT_EQ(listed, filesFindReaches(g));

    // A second walk of the same folder starts afresh and lists it all again.
    entered.clear();
    enteredPaths.clear();
    window->loadrecursive(FolderItem(root.filePath("graph")), true);
    EXPECT_EQ(window->PhotoList()->RowCount(), 8);
}

TEST_F(Walk, LinkIntoSysEndsHavingEnteredEachFolderOnce)
{
    if (!QFileInfo(QStringLiteral("/sys/class")).isDir()) {
        GTEST_SKIP() << "no /sys here";
    }
    // /sys/class alone reaches most of the device tree through its links, and the links of the
    // device tree lead back into /sys/class and /sys/bus from everywhere: the many ways round are
    // what kept a walk going. It holds no photo, so the photos beside it are the only rows.
    touch("sysfs/before.jpg");
    link(QStringLiteral("/sys/class"), "sysfs/class");
    touch("sysfs/zz-after.jpg");

    window->loadrecursive(FolderItem(root.filePath("sysfs")), true);
    const QString s = FolderItem(root.filePath("sysfs")).nativePath();
    EXPECT_EQ(rows(), (std::vector<Row>{{"before.jpg", s + "/before.jpg"}, {"zz-after.jpg", s + "/zz-after.jpg"}}));
    EXPECT_GT(enteredPaths.size(), 2) << "the walk went into /sys/class";
}

// The walk as it was first written: every entry resolved by its own canonical path, the bundle,
// application and folder tests each looking at the file system, and a stop only at links back onto
// the folders on the current path.
void plainWalk(const QString &folder, bool recursive, std::vector<Row> &out, QStringList &onPath)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || onPath.contains(canonical)) {
        return;
    }
    onPath << canonical;
    QDir dir(folder);
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                            QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names) {
        const QFileInfo info(dir.filePath(name));
        const QString resolved = info.exists() ? info.canonicalFilePath() : dir.filePath(name);
        if (LaunchServices::isBundle(resolved) || LaunchServices::isApplication(resolved)) {
            continue;
        }
        if (QFileInfo(resolved).isDir()) {
            if (recursive) {
                plainWalk(resolved, true, out, onPath);
            }
            continue;
        }
        const QString resolvedName = QFileInfo(resolved).fileName();
        if (photolist::isAcceptedName(resolvedName, true)) {
            out.emplace_back(resolvedName, resolved);
        }
    }
    onPath.removeLast();
}

TEST_F(Walk, RowsAndOrderMatchThePlainWalk)
{
    // Names in mixed case so that the order ignores letter case, hidden items, bundles and
    // applications of every shape, links to files, folders, outside the tree, broken and cyclic.
    touch("tree/Alpha.JPG");
    touch("tree/ALPHA.jpg");
    touch("tree/alpha.JPG");
    touch("tree/_under.png");
    touch("tree/10.jpg");
    touch("tree/9.jpg");
    touch("tree/~tilde.jpg");
    touch("tree/Ärger.jpg");
    touch("tree/ärger.png");
    touch("tree/Straße.jpg");
    touch("tree/STRASSE.jpg");
    touch("tree/Ωmega.jpg");
    touch("tree/ωmega.jpg");
    touch("tree/alpha.jpeg");
    touch("tree/beta.Jpg");
    touch("tree/Beta.txt");
    touch("tree/._beta.Jpg");
    touch("tree/.hidden/inside.HEIC");
    touch("tree/.hidden/.deeper/dot.png");
    touch("tree/Gamma/one.TIFF");
    touch("tree/Gamma/two.tif.bak");
    touch("tree/gamma2/three.nef");
    touch("tree/gamma2/JPG");
    touch("tree/gamma2/.JPG");
    touch("tree/Viewer.app/Contents/MacOS/skipped.jpg");
    touch("tree/Plain.APP/Contents/skipped.jpg");
    touch("tree/Filters.Bundle/Contents/skipped.png");
    touch("tree/Effects.plugin/Contents/skipped.png");
    touch("tree/NotReally.app/walked.jpg");
    touch("tree/some.bundle.d/walked.dng");
    touch("outside/far.cr3");
    touch("outside/Apps/Tool.app/Contents/MacOS/skipped.jpg");
    link(root.filePath("tree/Alpha.JPG"), "tree/zeta-alias.png");
    link(root.filePath("outside"), "tree/Outside-link");
    link(root.filePath("tree/Viewer.app"), "tree/viewer-link");
    link(root.filePath("tree/missing.jpg"), "tree/broken.jpg");
    link(root.filePath("tree"), "tree/Gamma/loop");

    const QString start = FolderItem(root.filePath("tree")).nativePath();
    for (const bool recursive : {true, false}) {
        window->clearlist();
        entered.clear();
        enteredPaths.clear();
        std::vector<Row> plain;
        QStringList onPath;
        plainWalk(start, recursive, plain, onPath);
        window->loadrecursive(FolderItem(start), recursive);
        EXPECT_EQ(rows(), plain) << (recursive ? "with sub-folders" : "this folder alone");
        ASSERT_GT(plain.size(), 5u);
    }
}

} // namespace
