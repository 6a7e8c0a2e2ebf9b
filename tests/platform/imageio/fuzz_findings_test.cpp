// Inputs the fuzz targets (fuzz/) found, kept as small fixtures: each must end in an answer (a
// picture, an error or no properties) instead of a crash, a hang or an exhausted machine. A row
// whose fix is still pending names the reason and is skipped until the fix lands.
#include "platform/imageio/CGImageSource.h"
#include "platform/imageio/ImageDecoding.h"
#include "platform/imageio/ImageProperties.h"
#include "tests/support/CaseName.h"
#include "tests/support/DecoderFixtures.h"
#include "tests/support/PhotoFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace
{

struct Finding {
    const char *description;
    const char *fileName; // the ending can choose the decoder
    QByteArray bytes;
    bool hasPicture;         // whether a picture may come out of it at all
    const char *pendingFix;  // why the row is skipped today; nullptr when it runs
};

// ISO-BMFF with the brand "crx " (a Canon CR3) whose second box has the size 1, which means
// that a 64-bit size follows; here it reads as 0.
// LibRaw 0.20's parseCR3 (inside open_file) then keeps reading without moving on.
QByteArray cr3WithLargeSizeBox()
{
    QByteArray out = decoderfixtures::crxFtyp() + decoderfixtures::zeroLargeSizeBox("moov");
    out += QByteArray(67 - out.size(), '\0');
    return out;
}

const Finding findings[] = {
    {"CR3 box with a zero large size", "loop.cr3", cr3WithLargeSizeBox(), false, nullptr},
};

void PrintTo(const Finding &finding, std::ostream *os)
{
    *os << finding.description;
}

class FuzzFinding : public ::testing::TestWithParam<Finding>
{
};

TEST_P(FuzzFinding, EndsInAnAnswer)
{
    const Finding &finding = GetParam();
    if (finding.pendingFix) {
        GTEST_SKIP() << finding.pendingFix;
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QString::fromLatin1(finding.fileName));
    ASSERT_TRUE(photofixtures::writeBytes(path, finding.bytes));

    const CGImageSource source(path);
    (void)source.copyPropertiesAtIndex(0);
    const imagedecoding::Result full = imagedecoding::decodeFull(path);
    const imagedecoding::Result thumbnail = imagedecoding::decodeThumbnail(path, 160, true);
    if (!finding.hasPicture) {
        EXPECT_FALSE(full) << "full size";
        EXPECT_FALSE(thumbnail) << "thumbnail";
    }
    EXPECT_TRUE(full || !full.error.isEmpty()) << "a failure names its reason";
    EXPECT_TRUE(thumbnail || !thumbnail.error.isEmpty()) << "a failure names its reason";
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzFinding, ::testing::ValuesIn(findings),
                         [](const auto &info) { return caseName(info.param.description); });

qsizetype openDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size();
}

// A HEIC (found by fuzz_properties, 4.5 KB) whose Exif block makes exiv2's parser throw while the
// libheif context and image handle are open; each read then kept the file open for good.
TEST(FuzzFindingFile, AHeicWhoseExifThrowsLeavesNoFileOpen)
{
    const QString path = QStringLiteral(ORVANE_SOURCE_DIR "/tests/fixtures/fuzz/heic-exif-throws.heic");
    ASSERT_TRUE(QFileInfo::exists(path));
    const CGImageSource source(path);
    (void)source.copyPropertiesAtIndex(0);
    const qsizetype before = openDescriptors();
    for (int n = 0; n < 20; ++n) {
        (void)source.copyPropertiesAtIndex(0);
    }
    EXPECT_EQ(openDescriptors(), before);
}

} // namespace
