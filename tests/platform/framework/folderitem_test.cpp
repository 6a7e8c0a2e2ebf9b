/*
 * Checks how file system items are quoted for the shell, resolve links, report dates and sizes,
 * are removed and are listed, and where the resources folder is looked for. The quoting tests pass
 * shellPath() through printedByShell and compare what comes back with the original path. The
 * others create real files, folders and links in a temporary folder of their own, and the listing
 * test takes Qt's own directory listing as the expected order.
 */
#include "platform/framework/Date.h"
#include "platform/framework/Errors.h"
#include "platform/framework/FolderItem.h"
#include "platform/framework/Resources.h"
#include "tests/support/CaseName.h"
#include "tests/support/ShellWords.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <cctype>
#include <random>

namespace
{

// One path in UTF-8. The description also names the test case through caseName, and GoogleTest
// needs those names to be unique within the suite.
struct NastyPath {
    const char *description;
    const char *path;
};

class ShellPath : public ::testing::TestWithParam<NastyPath>
{
};

} // namespace

TEST_P(ShellPath, ShellReadsItBackAsThePath)
{
    const QString path = QString::fromUtf8(GetParam().path);
    // The comparison is made on bytes with the path as written, so relative ones such as -n must
    // neither be made absolute nor be taken for an option.
    EXPECT_EQ(printedByShell(FolderItem(path).shellPath()), path.toUtf8());
}

// Each row holds something a shell or a printing command could take for its own. A single quote,
// for one, cannot stand inside a single-quoted word, so a path with quotes needs more than a pair
// of them around it.
INSTANTIATE_TEST_SUITE_P(
    FolderItem, ShellPath,
    ::testing::Values(NastyPath{"plain", "/tmp/photo.jpg"}, NastyPath{"blanks", "/tmp/my photos/a b.jpg"},
                      NastyPath{"single quotes", "/tmp/it's 'here'.jpg"},
                      NastyPath{"quote at both ends", "'/tmp/x'"},
                      NastyPath{"double quotes", "/tmp/\"q\".jpg"},
                      NastyPath{"dollar", "/tmp/$HOME/${PATH}.jpg"}, NastyPath{"backquotes", "/tmp/`id`.jpg"},
                      NastyPath{"command substitution", "/tmp/$(touch /tmp/orvane-pwned).jpg"},
                      NastyPath{"backslashes", "/tmp/a\\b\\\\c\\'.jpg"},
                      NastyPath{"ampersand and semicolon", "/tmp/a & b; rm -rf x | y.jpg"},
                      NastyPath{"line breaks", "/tmp/one\ntwo\r\nthree.jpg"}, NastyPath{"leading dash", "-n"},
                      NastyPath{"leading dashes", "--version"}, NastyPath{"tab and glob", "/tmp/\t*?[a].jpg"},
                      NastyPath{"non-ASCII", "/tmp/Київ/Zürich 東京.jpg"}, NastyPath{"percent", "%s%n%%"},
                      NastyPath{"tilde and hash", "~/#x !x.jpg"}),
    [](const auto &info) { return caseName(info.param.description); });

TEST(FolderItem, RandomPathsSurviveTheShell)
{
    // The fixed seed gives the same paths on each run with the same standard library, so a failure
    // can be repeated.
    std::mt19937 random(20261219);
    // Every character a path can hold except NUL, weighted towards the ones the shell treats specially.
    const QString special = QStringLiteral(" '\"$`\\&;|<>(){}[]*?!#~%\n\t\r-=");
    std::uniform_int_distribution<int> length(1, 24);
    std::uniform_int_distribution<int> kind(0, 3);
    // Starts at 1 because NUL ends a path. The range includes the slash, so a path may gain
    // further folders.
    std::uniform_int_distribution<int> ascii(1, 127);
    // This range lies below the surrogates, so each QChar is a whole character and the conversion
    // to UTF-8 loses nothing.
    std::uniform_int_distribution<int> unicode(0xA0, 0x7FF);
    for (int round = 0; round < 300; ++round) {
        // Under a folder that does not exist, so that no path is resolved through the file system.
        QString path = QStringLiteral("/nonexistent-orvane/");
        const int n = length(random);
        for (int i = 0; i < n; ++i) {
            switch (kind(random)) {
            case 0:
                // The upper bound of the distribution is inclusive, hence size minus one.
                path += special.at(std::uniform_int_distribution<int>(0, int(special.size()) - 1)(random));
                break;
            case 1:
                path += QChar(ascii(random));
                break;
            case 2:
                path += QChar(unicode(random));
                break;
            default:
                // One plain letter for the whole round: round 0 adds a, round 27 adds b.
                path += QChar(u'a' + round % 26);
            }
        }
        ASSERT_EQ(printedByShell(FolderItem(path).shellPath()), path.toUtf8()) << path.toStdString();
    }
}

TEST(FolderItem, FollowsLinksAndNamesItsParts)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real folder"));
    ASSERT_TRUE(QDir().mkpath(real));
    QFile file(real + QStringLiteral("/photo.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    ASSERT_TRUE(QFile::link(real + QStringLiteral("/photo.jpg"), dir.filePath(QStringLiteral("alias"))));

    // The link is followed when the item is made, so the name and parent below are those of the
    // target, not of the alias.
    const FolderItem alias(dir.filePath(QStringLiteral("alias")));
    EXPECT_TRUE(alias.exists());
    EXPECT_FALSE(alias.isFolder());
    EXPECT_EQ(alias.name(), QStringLiteral("photo.jpg"));
    EXPECT_EQ(alias.parent().name(), QStringLiteral("real folder"));
    EXPECT_TRUE(alias.parent().isFolder());
    EXPECT_EQ(alias.parent().child(QStringLiteral("photo.jpg")), alias);
    // The single byte written above. length() is optional, so a missing file can be told from an
    // empty one.
    EXPECT_EQ(alias.length(), 1);

    const FolderItem missing(dir.filePath(QStringLiteral("gone/../x.jpg")));
    EXPECT_FALSE(missing.exists());
    EXPECT_EQ(missing.nativePath(), dir.filePath(QStringLiteral("gone/../x.jpg"))); // kept as given
    EXPECT_FALSE(missing.length().has_value());
    EXPECT_TRUE(FolderItem().isNull());
    // The root has no parent and gives a null item instead of itself, which lets a walk upwards
    // end.
    EXPECT_TRUE(FolderItem(QStringLiteral("/")).parent().isNull());
}

TEST(FolderItem, CreationDateIsBirthOrModificationTime)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.jpg"));
    // File times can be coarser than the clock, so two seconds of slack are allowed on either
    // side.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QDateTime created = FolderItem(path).creationDate().toDateTime();
    EXPECT_GE(created, before);
    EXPECT_LE(created, QDateTime::currentDateTime().addSecs(2));

    // The two failures are kept apart: a path with nothing there is an IOException, an item
    // without a path a NilObjectException.
    EXPECT_THROW(FolderItem(dir.filePath(QStringLiteral("missing.jpg"))).creationDate(), IOException);
    EXPECT_THROW(FolderItem().creationDate(), NilObjectException);
}

TEST(FolderItem, RemoveDeletesFilesAndEmptyFoldersAndReportsFailure)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/f.ppm"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // remove() does not descend into a folder, so the file has to go first and the folder after
    // it.
    EXPECT_THROW(FolderItem(folder).remove(), IOException); // not empty
    FolderItem(folder + QStringLiteral("/f.ppm")).remove();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/f.ppm")));
    FolderItem(folder).remove();
    EXPECT_FALSE(QFileInfo::exists(folder));
    // Removing what is already gone is reported too, not passed over.
    EXPECT_THROW(FolderItem(folder).remove(), IOException);
}

TEST(Resources, FoundFromTheOverrideThenFromTheProgram)
{
    QTemporaryDir dir;
    const QString fromOverride = dir.filePath(QStringLiteral("override folder"));
    ASSERT_TRUE(QDir().mkpath(fromOverride));

    resources::setResourcesFolderOverride(fromOverride);
    EXPECT_EQ(resources::resourcesFolder().nativePath(), fromOverride);
    // An override that does not exist is an error, not a path handed back unchecked.
    resources::setResourcesFolderOverride(dir.filePath(QStringLiteral("missing")));
    EXPECT_THROW(resources::resourcesFolder(), IOException);
    resources::setResourcesFolderOverride(QString());

    // A test program does not live in a bundle, so it has no resources folder of its own.
    EXPECT_THROW(resources::resourcesFolder(), IOException);
}

TEST(FolderItem, ItemsAreListedInNameOrderWithLinksResolved)
{
    QTemporaryDir dir;
    // The temporary folder may itself lie behind a link. Items come back with resolved paths, so
    // the base is resolved first or the comparisons below would fail.
    const QString base = FolderItem(dir.path()).nativePath();
    auto touch = [&](const QString &name) {
        QFile file(base + u'/' + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    };
    // Names that differ only in letter case, punctuation that sorts between the letters, digits,
    // and letters outside ASCII, in an order unlike the one asked for.
    std::mt19937 random(7);
    const QString letters = QStringLiteral("aAbBzZ_-.~09äÄßΩωЖж ");
    // The set drops duplicates, and its iteration order has nothing to do with the names, so the
    // files are created in no useful order.
    QSet<QString> names;
    while (names.size() < 300) {
        QString name;
        const int n = std::uniform_int_distribution<int>(1, 6)(random);
        for (int i = 0; i < n; ++i) {
            name += letters.at(std::uniform_int_distribution<int>(0, int(letters.size()) - 1)(random));
        }
        // These two stand for the folder itself and its parent and cannot be created as files.
        if (name != u'.' && name != QStringLiteral("..")) {
            names << name;
        }
    }
    // The file link below points to this name, so it has to exist even if it was not drawn.
    names << QStringLiteral("aA");
    for (const QString &name : names) {
        touch(name);
    }
    ASSERT_TRUE(QDir().mkdir(base + QStringLiteral("/Sub folder")));
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/Sub folder"), base + QStringLiteral("/folder link")));
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/aA"), base + QStringLiteral("/file link")));
    // Drawn names have at most six characters, so none of them can be the target of this link and
    // it stays broken.
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/nothing"), base + QStringLiteral("/broken link")));

    // Hidden is needed for the names that start with a dot, and System for the broken link, which
    // Qt otherwise leaves out. The list is read from the disk and not from the set, because a file
    // system that ignores case merges some of the names.
    const QStringList expected = QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                                      QDir::Name | QDir::IgnoreCase);
    const std::vector<FolderItem> items = FolderItem(base).items();
    // Equal counts mean that a link and its target each have an entry: Sub folder appears twice,
    // once for itself and once for the link.
    ASSERT_EQ(items.size(), size_t(expected.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        const QString entry = expected.at(qsizetype(i));
        const FolderItem &item = items[i];
        // A link is replaced by what it points to; a broken one stays as itself.
        const QString resolved = entry == QStringLiteral("folder link") ? QStringLiteral("Sub folder")
                                 : entry == QStringLiteral("file link") ? QStringLiteral("aA")
                                                                         : entry;
        // The position follows the name of the entry, while the path is that of its target: the
        // item at the place of folder link reads Sub folder.
        EXPECT_EQ(item.nativePath(), base + u'/' + resolved) << "entry " << i << ": " << entry.toStdString();
        EXPECT_EQ(item.isFolder(), resolved == QStringLiteral("Sub folder")) << entry.toStdString();
        EXPECT_EQ(item, FolderItem(base + u'/' + entry)) << "the same item as one made from the path";
    }

    EXPECT_TRUE(FolderItem(base + QStringLiteral("/Sub folder")).items().empty());
    // A missing folder gives an empty list, not an exception as creationDate() and remove() do.
    EXPECT_TRUE(FolderItem(base + QStringLiteral("/missing")).items().empty());
    EXPECT_TRUE(FolderItem(base + QStringLiteral("/aA")).items().empty()) << "a file has no items";
    // The identity belongs to what the path leads to, so a link and its target share one; the
    // broken link has none.
    EXPECT_EQ(FolderItem(base + QStringLiteral("/folder link")).identity(),
              FolderItem(base + QStringLiteral("/Sub folder")).identity());
    EXPECT_NE(FolderItem(base).identity(), FolderItem(base + QStringLiteral("/Sub folder")).identity());
    EXPECT_FALSE(FolderItem(base + QStringLiteral("/broken link")).identity().has_value());
}
