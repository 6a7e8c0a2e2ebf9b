// HEIC decoding gives the same pixels whichever way it is done: for grids decoded on several
// threads and for the single images, full size and as thumbnails, as libheif's own plain decode
// (one thread, 8-bit RGB) gives them.
#include "platform/imageio/HeifDecoding.h"
#include "platform/imageio/ImageDecoding.h"
#include "tests/support/CaseName.h"
#include "tests/support/HeicFixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <memory>

namespace
{

// Whether two pictures hold the same colours pixel for pixel, whatever their formats.
::testing::AssertionResult samePixels(const QImage &actual, const QImage &expected)
{
    // The sizes must match before any row is read, because the loop below takes its bounds from
    // the first picture and would run past the end of a smaller second one.
    if (actual.size() != expected.size()) {
        return ::testing::AssertionFailure()
               << "size " << actual.width() << "x" << actual.height() << " instead of " << expected.width()
               << "x" << expected.height();
    }
    // Format_RGB32 stores four bytes per pixel with the alpha byte set to 0xff, so whole rows can
    // be compared as bytes. This also means that a difference in alpha alone goes unseen here.
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    const QImage b = expected.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), std::size_t(a.width()) * 4) != 0) {
            // Only a row already known to differ is searched pixel by pixel, so that the message
            // can name its first differing pixel.
            for (int x = 0; x < a.width(); ++x) {
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex
                                                         << a.pixel(x, y) << " instead of " << b.pixel(x, y);
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

QImage translucent(int w, int h)
{
    QImage image = heicfixtures::photoLike(w, h, 5).convertToFormat(QImage::Format_ARGB32);
    QPainter p(&image);
    // Source mode writes the alpha of 90 into the image. The default mode would blend the red over
    // opaque pixels and leave them opaque. At 320 x 240 the translucent area is 160 x 80.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(0, 0, w / 2, h / 3, QColor(255, 0, 0, 90));
    return image;
}

// A grid of 3 x 2 tiles, cropped at the right and bottom edges.
bool smallGrid(const QString &path, QString *error, const heicfixtures::Options &options)
{
    // With the 256-pixel tiles that the rows ask for, 3 x 2 tiles cover 768 x 512, so 68 columns
    // and 112 rows are cropped away to leave 700 x 400.
    return heicfixtures::writeGridHeic(path, heicfixtures::photoLike(700, 400, 9), options, error);
}

struct HeicRow {
    const char *description;
    // Writes the file at the given path. Returning false, with the reason in the string, skips the
    // row instead of failing it.
    std::function<bool(const QString &, QString *)> make;
    bool applyBoxes;    // whether the decoder turns by the boxes (no Exif turn)
    bool thumbnailItem; // the thumbnail comes from the file's own small image
};

class HeicPixels : public ::testing::TestWithParam<HeicRow>
{
};

TEST_P(HeicPixels, AreThoseOfThePlainDecode)
{
    const HeicRow &row = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.heic");
    QString why;
    if (!row.make(path, &why)) {
        GTEST_SKIP() << "cannot make the HEIC here: " << why.toStdString();
    }
    // The reference has to follow the same rule about the boxes as the decoder. In a row whose
    // Exif data holds the turn, both sides must leave the picture unturned.
    const QImage expected = heicfixtures::plainDecode(path, row.applyBoxes);
    ASSERT_FALSE(expected.isNull());

    const auto full = imagedecoding::heif::decodeFull(path);
    ASSERT_TRUE(full) << full.error.toStdString();
    // Checked separately because samePixels drops alpha; the row with the translucent picture
    // depends on this line.
    EXPECT_FALSE(full.image.hasAlphaChannel());
    EXPECT_TRUE(samePixels(full.image, expected));

    // Where the file has its own small image, the thumbnail is expected to come from that one,
    // even for the larger side below. Otherwise it is scaled from the full picture.
    const QImage small = row.thumbnailItem ? heicfixtures::plainDecode(path, row.applyBoxes, true) : expected;
    ASSERT_FALSE(small.isNull());
    for (int side : {144, 496}) {
        const auto thumb = imagedecoding::heif::decodeThumbnail(path, side, true);
        ASSERT_TRUE(thumb) << thumb.error.toStdString();
        // The expected picture is scaled with the decoder's own fitInto, so this compares the
        // pixels that go into the scaling and the size asked for, not the quality of the scaling.
        EXPECT_TRUE(samePixels(thumb.image, imagedecoding::fitInto(small, side))) << side;
    }
}

// The options are given by position: tile size, quality, the grid's colour, the tiles' colour,
// turn, mirroring, crop and Exif turn. Empty braces keep a place at its defaults so that a later
// one can be set, so a new option inserted in the middle would shift the meaning of these rows.
INSTANTIATE_TEST_SUITE_P(
    Files, HeicPixels,
    ::testing::Values(
        HeicRow{"grid of tiles cropped at the edges, over a megapixel",
                [](const QString &p, QString *e) {
                    // 1300 x 820 is 1,066,000 pixels. With tiles of 256 it takes 6 x 4 of them,
                    // and the last column and row are only partly used.
                    return heicfixtures::writeGridHeic(p, heicfixtures::photoLike(1300, 820), {256, 80}, e);
                },
                true, false},
        HeicRow{"grid in BT.709 at limited range",
                [](const QString &p, QString *e) { return smallGrid(p, e, {256, 80, {1, false}}); }, true, false},
        HeicRow{"grid in BT.601 at limited range",
                [](const QString &p, QString *e) { return smallGrid(p, e, {256, 80, {6, false}}); }, true, false},
        HeicRow{"grid in BT.601 at full range with an ICC profile",
                [](const QString &p, QString *e) { return smallGrid(p, e, {256, 80, {5, true, true}}); }, true,
                false},
        HeicRow{"grid in BT.2020", [](const QString &p, QString *e) { return smallGrid(p, e, {256, 80, {9, true}}); },
                true, false},
        HeicRow{"grid whose tiles are in BT.709 at limited range",
                [](const QString &p, QString *e) { return smallGrid(p, e, {256, 80, {}, {1, false}}); }, true,
                false},
        HeicRow{"grid with an ICC profile only",
                [](const QString &p, QString *e) { return smallGrid(p, e, {256, 80, {-1, true, true}}); }, true,
                false},
        HeicRow{"grid turned a quarter and mirrored by its boxes",
                [](const QString &p, QString *e) { return smallGrid(p, e, {256, 80, {}, {}, 1, 0}); }, true, false},
        HeicRow{"grid turned three quarters and mirrored the other way",
                [](const QString &p, QString *e) { return smallGrid(p, e, {256, 80, {}, {}, 3, 1}); }, true, false},
        HeicRow{"grid turned a half",
                [](const QString &p, QString *e) { return smallGrid(p, e, {256, 80, {}, {}, 2}); }, true, false},
        HeicRow{"grid whose Exif turn leaves its boxes to the system",
                [](const QString &p, QString *e) { return smallGrid(p, e, {256, 80, {}, {}, 1, 0, false, 6}); }, false,
                false},
        HeicRow{"grid cropped by its boxes",
                [](const QString &p, QString *e) { return smallGrid(p, e, {256, 80, {}, {}, 0, -1, true}); }, true,
                false},
        HeicRow{"single image",
                [](const QString &p, QString *e) {
                    return heicfixtures::writeSingleHeic(p, heicfixtures::photoLike(640, 480, 2), {}, e);
                },
                true, false},
        HeicRow{"single image turned by its boxes",
                [](const QString &p, QString *e) {
                    return heicfixtures::writeSingleHeic(p, heicfixtures::photoLike(320, 240, 3),
                                                         {90, 6, 0, 0}, e);
                },
                true, false},
        HeicRow{"Exif turn leaves the boxes to the system",
                [](const QString &p, QString *e) {
                    // The same turn as in the row above, but now also given in Exif, hence
                    // applyBoxes is false and the unturned pixels are expected.
                    return heicfixtures::writeSingleHeic(p, heicfixtures::photoLike(320, 240, 4),
                                                         {90, 6, 6, 0}, e);
                },
                false, false},
        HeicRow{"alpha channel is dropped as before",
                [](const QString &p, QString *e) {
                    return heicfixtures::writeSingleHeic(p, translucent(320, 240), {}, e);
                },
                true, false},
        HeicRow{"thumbnail item",
                [](const QString &p, QString *e) {
                    return heicfixtures::writeSingleHeic(p, heicfixtures::photoLike(640, 480, 6),
                                                         {90, 1, 0, 160}, e);
                },
                true, true}),
    [](const auto &info) { return caseName(info.param.description); });

} // namespace

namespace
{

// A grid's boxes damaged one byte at a time, as a damaged download or a hostile file has them:
// every decode returns, with a picture no larger than the grid or with an error.
TEST(DamagedGrid, EveryDecodeReturnsWithinTheGridsSize)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("good.heic");
    QString why;
    heicfixtures::Options options;
    // Tiles of 64 make 150 x 100 a grid of 3 x 2, cropped from 192 x 128. The quarter turn adds a
    // box of its own to the bytes damaged below.
    options.tile = 64;
    options.quality = 50;
    options.tileColour = {1, false};
    options.rotation = 1;
    if (!heicfixtures::writeGridHeic(good, heicfixtures::photoLike(150, 100, 4), options, &why)) {
        GTEST_SKIP() << why.toStdString();
    }
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const qsizetype meta = bytes.indexOf("meta");
    ASSERT_GT(meta, 0);
    // The four bytes before the name are the box's big-endian size, counted from the size field
    // itself. With the name at 28 and a size of 400, the box ends at 24 + 400 = 424. The casts to
    // quint8 keep bytes above 0x7f from being sign-extended.
    const qsizetype metaEnd = meta - 4 + ((quint8(bytes[meta - 4]) << 24) | (quint8(bytes[meta - 3]) << 16) |
                                          (quint8(bytes[meta - 2]) << 8) | quint8(bytes[meta - 1]));
    const QString damaged = dir.filePath("damaged.heic");
    int decoded = 0;
    // Starting after the name leaves the box's size and name intact, so the damage falls on its
    // contents. Every third byte takes three values, which makes about one file per byte of the
    // box.
    for (qsizetype at = meta + 4; at < metaEnd; at += 3) {
        // The two extremes and a change of the lowest bit. A byte that already holds 0x00 or 0xff
        // yields one unchanged copy.
        for (const char value : {char(0x00), char(0xff), char(bytes[at] ^ 0x01)}) {
            QByteArray copy = bytes;
            copy[at] = value;
            QFile out(damaged);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(copy);
            // Closing flushes QFile's buffer; the decoders open the file by its path and could
            // otherwise read it incomplete.
            out.close();
            const auto full = imagedecoding::heif::decodeFull(damaged);
            if (full) {
                ++decoded;
                // The area is compared, not the sides, because the turn makes the 150 x 100 grid
                // come out as 100 x 150. An error is an equally good answer, so a failed decode is
                // not reported.
                EXPECT_LE(qint64(full.image.width()) * full.image.height(), 150 * 100) << "byte " << at;
            }
            const auto thumb = imagedecoding::heif::decodeThumbnail(damaged, 48, true);
            if (thumb) {
                EXPECT_LE(std::max(thumb.image.width(), thumb.image.height()), 48) << "byte " << at;
            }
        }
    }
    // The size checks run only for pictures that decode, so if every full decode failed, the loop
    // would pass without having checked a full-size picture.
    EXPECT_GT(decoded, 0) << "most single-byte damage leaves a decodable picture";
}

} // namespace
