/*
 * Makes HEIC test files and a picture to put in them, and decodes such files again through plain
 * libheif calls. The grid file is laid out by hand: writeGridHeic() cuts the picture into tiles,
 * encodeTile() lets libheif encode each one as a file of its own and takes configuration and coded
 * data out of it, and metaBox() describes items, properties and offsets for the data that follows
 * in mdat. The order of the tiles, the item numbers and the order of the data must agree between
 * these steps. The single-picture file is left to libheif, and both writers share
 * exifWithOrientation().
 */
#include "HeicFixtures.h"

#include <libheif/heif.h>

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace heicfixtures
{

namespace
{

void put8(QByteArray &out, int v)
{
    // Higher bits are dropped, and put16() relies on that for its low byte.
    out.append(char(v & 0xff));
}

void put16(QByteArray &out, quint32 v)
{
    put8(out, int(v >> 8));
    put8(out, int(v));
}

void put32(QByteArray &out, quint32 v)
{
    put16(out, v >> 16);
    put16(out, v & 0xffff);
}

QByteArray box(const char *type, const QByteArray &payload)
{
    QByteArray out;
    // The size counts the 8-byte header too, so a payload of 16 bytes gives 24. It has 32 bits,
    // which limits what one box can hold.
    put32(out, quint32(8 + payload.size()));
    out.append(type, 4);
    return out + payload;
}

QByteArray fullBox(const char *type, int version, quint32 flags, const QByteArray &payload)
{
    // A full box is a plain box whose payload starts with a version byte and 24 bits of flags.
    QByteArray head;
    put8(head, version);
    put8(head, int(flags >> 16));
    put16(head, flags & 0xffff);
    return box(type, head + payload);
}

// The boxes at one level of an ISO base media file: type and the bytes of each.
std::vector<std::pair<QByteArray, QByteArray>> children(const QByteArray &data)
{
    std::vector<std::pair<QByteArray, QByteArray>> boxes;
    qsizetype at = 0;
    // Stops at the first box that does not fit and keeps those before it, so a caller notices
    // damage by what is absent from the result.
    while (at + 8 <= data.size()) {
        auto u32 = [&](qsizetype i) {
            return quint32(quint8(data[i])) << 24 | quint32(quint8(data[i + 1])) << 16 |
                   quint32(quint8(data[i + 2])) << 8 | quint32(quint8(data[i + 3]));
        };
        quint64 size = u32(at);
        qsizetype header = 8;
        // A size of 1 means that the real one follows the type in 64 bits, which makes the header
        // 16 bytes long; 0 means that the box runs to the end of the data.
        if (size == 1 && at + 16 <= data.size()) {
            size = quint64(u32(at + 8)) << 32 | u32(at + 12);
            header = 16;
        } else if (size == 0) {
            size = quint64(data.size() - at);
        }
        // A size below its header's length ends the walk. Otherwise a 64-bit size of 0 would leave
        // `at` where it is and the loop would not end.
        if (size < quint64(header) || at + qsizetype(size) > data.size()) {
            break;
        }
        boxes.emplace_back(data.mid(at + 4, 4), data.mid(at + header, qsizetype(size) - header));
        at += qsizetype(size);
    }
    return boxes;
}

using HeifImage = std::unique_ptr<heif_image, void (*)(const heif_image *)>;

// The picture as an 8-bit interleaved RGB or RGBA image for the encoder.
HeifImage heifImageOf(const QImage &picture)
{
    const bool alpha = picture.hasAlphaChannel();
    heif_image *rawImage = nullptr;
    heif_image_create(picture.width(), picture.height(), heif_colorspace_RGB,
                      alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &rawImage);
    // From here the image is released on every way out, also when the caller gives up after a
    // failed encoding.
    HeifImage image(rawImage, heif_image_release);
    heif_image_add_plane(image.get(), heif_channel_interleaved, picture.width(), picture.height(), 8);
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    const QImage bytes = picture.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    // Copied row by row because the two sides pad their rows differently: QImage aligns a row to 4
    // bytes, while libheif tells its own stride.
    for (int y = 0; y < bytes.height(); ++y) {
        std::memcpy(plane + std::size_t(y) * stride, bytes.constScanLine(y),
                    std::size_t(bytes.width()) * (alpha ? 4 : 3));
    }
    return image;
}

// What the grid file needs from a tile: hvcC becomes one of the properties in metaBox(), data goes
// into mdat.
struct EncodedTile {
    QByteArray hvcC; // the whole configuration box
    QByteArray data; // the coded picture, length-prefixed NAL units
};

heif_error collect(heif_context *, const void *data, size_t size, void *userdata)
{
    // Appending lets libheif hand over the file in several pieces. userdata is the byte array that
    // encodeTile() passes to heif_context_write().
    static_cast<QByteArray *>(userdata)->append(static_cast<const char *>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// Encodes one tile as a single-image HEIF with libheif and takes its configuration and its coded
// data back out (such a file holds only that image in its mdat).
bool encodeTile(const QImage &tile, int quality, EncodedTile &out, QString &error)
{
    std::unique_ptr<heif_context, void (*)(heif_context *)> ctx(heif_context_alloc(), heif_context_free);
    heif_encoder *rawEncoder = nullptr;
    heif_error err = heif_context_get_encoder_for_format(ctx.get(), heif_compression_HEVC, &rawEncoder);
    if (err.code != heif_error_Ok) {
        error = QStringLiteral("no HEVC encoder: ") + QString::fromUtf8(err.message);
        return false;
    }
    std::unique_ptr<heif_encoder, void (*)(heif_encoder *)> encoder(rawEncoder, heif_encoder_release);
    heif_encoder_set_lossy_quality(encoder.get(), quality);
    // Many small pictures: the fastest preset keeps the making of a grid short.
    heif_encoder_set_parameter(encoder.get(), "preset", "ultrafast");

    auto image = heifImageOf(tile);
    err = heif_context_encode_image(ctx.get(), image.get(), encoder.get(), nullptr, nullptr);
    if (err.code != heif_error_Ok) {
        error = QString::fromUtf8(err.message);
        return false;
    }
    QByteArray file;
    heif_writer writer{1, collect};
    if (heif_context_write(ctx.get(), &writer, &file).code != heif_error_Ok) {
        error = QStringLiteral("cannot write the tile");
        return false;
    }
    // The configuration lies at meta, iprp, ipco, hvcC. meta is a full box, so its first 4 bytes,
    // version and flags, are skipped; iprp and ipco are plain boxes.
    for (const auto &[type, payload] : children(file)) {
        if (type == "mdat") {
            out.data = payload;
        } else if (type == "meta") {
            for (const auto &[metaType, metaPayload] : children(payload.mid(4))) {
                if (metaType != "iprp") {
                    continue;
                }
                for (const auto &[propType, props] : children(metaPayload)) {
                    if (propType != "ipco") {
                        continue;
                    }
                    for (const auto &[type2, prop] : children(props)) {
                        if (type2 == "hvcC") {
                            // children() gives payloads without their headers, so the box is
                            // wrapped again to go into the new ipco as it is.
                            out.hvcC = box("hvcC", prop);
                        }
                    }
                }
            }
        }
    }
    // A box missing anywhere on the way down leaves one of the two empty, and this one test
    // catches it.
    if (out.hvcC.isEmpty() || out.data.isEmpty()) {
        error = QStringLiteral("the encoded tile has an unexpected shape");
        return false;
    }
    return true;
}

QByteArray spatialExtent(int width, int height)
{
    QByteArray payload;
    put32(payload, quint32(width));
    put32(payload, quint32(height));
    return fullBox("ispe", 0, 0, payload);
}

// Declared ahead because metaBox() needs the block's length; the definition stands in the unnamed
// namespace further down.
QByteArray exifWithOrientation(int orientation);

QByteArray colourBoxes(const GridColour &colour)
{
    QByteArray boxes;
    // A negative matrix leaves out the nclx box. With icc set as well there are two colr boxes,
    // nclx first, and metaBox() counts on one box for each of the two settings.
    if (colour.matrix >= 0) {
        QByteArray nclx("nclx");
        put16(nclx, 1); // BT.709 primaries
        put16(nclx, 13); // sRGB transfer
        put16(nclx, quint32(colour.matrix));
        // The full-range flag is the top bit of this byte; the other seven are reserved.
        put8(nclx, colour.fullRange ? 0x80 : 0);
        boxes += box("colr", nclx);
    }
    if (colour.icc) {
        // A profile's bytes are not read for the conversion, only that it is there.
        QByteArray prof("prof");
        // 128 bytes is the length of an ICC profile's header, here all zeros.
        prof += QByteArray(128, '\0');
        boxes += box("colr", prof);
    }
    return boxes;
}

// The grid's own properties besides its extent: colour, then the transformations in order.
QByteArray gridProperties(const Options &options, const QSize &size)
{
    // Colour has to come first: metaBox() tells colour from transformations by position alone. The
    // transformations are then listed as crop, rotation, mirror.
    QByteArray boxes = colourBoxes(options.colour);
    if (options.crop) {
        QByteArray clap;
        // Four fractions: width, height, and the horizontal and vertical offset of the crop's
        // centre from the picture's. With offsets of 0 a picture of 100 x 80 keeps its middle 94 x
        // 76, losing 3 columns at each side and 2 rows at top and bottom. The picture must be
        // wider than 6 and higher than 4 pixels, or the unsigned sizes wrap.
        for (const quint32 v : {quint32(size.width() - 6), 1u, quint32(size.height() - 4), 1u, 0u, 1u, 0u, 1u}) {
            put32(clap, v);
        }
        boxes += box("clap", clap);
    }
    if (options.rotation) {
        QByteArray irot;
        // The box has two bits for the angle, counted in quarter turns anticlockwise.
        put8(irot, options.rotation & 3);
        boxes += box("irot", irot);
    }
    // 0 is a real axis here, so a negative value is what stands for no mirror box.
    if (options.mirror >= 0) {
        QByteArray imir;
        put8(imir, options.mirror & 1);
        boxes += box("imir", imir);
    }
    return boxes;
}

int boxCount(const QByteArray &boxes)
{
    return int(children(boxes).size());
}

// The meta box for a grid item 1 over tiles 2..n+1, with the item data at the given file offsets.
QByteArray metaBox(const QSize &size, int tileSide, const std::vector<EncodedTile> &tiles, quint32 dataStart,
                   const Options &options)
{
    const int count = int(tiles.size());
    QByteArray hdlr;
    put32(hdlr, 0);
    // The handler type pict says that the items are images. The single 0 byte at the end is an
    // empty, terminated name.
    hdlr.append("pict", 4);
    put32(hdlr, 0);
    put32(hdlr, 0);
    put32(hdlr, 0);
    put8(hdlr, 0);

    QByteArray pitm;
    // Item 1, the grid, is the primary item, the one a reader shows.
    put16(pitm, 1);

    QByteArray iinf;
    const bool exif = options.exifOrientation != 0;
    // The grid, its tiles and, when asked for, the Exif block. The entries appended below must
    // come to the same number.
    put16(iinf, quint32(count + 1 + int(exif)));
    // Version 2 of the entry: a 16-bit id, no protection, the item type and an empty name. Flag 1
    // hides the item.
    auto infe = [](int id, const char *type, quint32 flags) {
        QByteArray entry;
        put16(entry, quint32(id));
        put16(entry, 0);
        entry.append(type, 4);
        put8(entry, 0);
        return fullBox("infe", 2, flags, entry);
    };
    iinf += infe(1, "grid", 0);
    for (int i = 0; i < count; ++i) {
        iinf += infe(i + 2, "hvc1", 1); // tiles are hidden
    }
    if (exif) {
        iinf += infe(count + 2, "Exif", 1);
    }

    QByteArray dimg;
    // Item 1 is derived from the tiles listed here. A reader fills the grid row by row in this
    // order, so it must be the order in which writeGridHeic() encoded them.
    put16(dimg, 1);
    put16(dimg, quint32(count));
    for (int i = 0; i < count; ++i) {
        put16(dimg, quint32(i + 2));
    }
    QByteArray cdsc; // the Exif block describes the grid
    put16(cdsc, quint32(count + 2));
    put16(cdsc, 1);
    put16(cdsc, 1);
    const QByteArray iref = fullBox("iref", 0, 0, box("dimg", dimg) + (exif ? box("cdsc", cdsc) : QByteArray()));

    // Properties: 1 the grid's extent, 2 the tiles' extent, 3.. one configuration per tile, then
    // the grid's own.
    const QByteArray own = gridProperties(options, size);
    const int owned = boxCount(own);
    // Properties are numbered from 1 by their place in ipco. With 4 tiles and a grid that has one
    // colour box and a crop, 1 and 2 are the extents, 3 to 6 the configurations, 7 the colour, 8
    // the crop, and the tiles' colour starts at 9. Adding a box in between shifts the indices
    // written into ipma below.
    QByteArray ipco = spatialExtent(size.width(), size.height()) + spatialExtent(tileSide, tileSide);
    for (const EncodedTile &tile : tiles) {
        ipco += tile.hvcC;
    }
    ipco += own;
    const QByteArray tileColour = colourBoxes(options.tileColour);
    const int tileColours = boxCount(tileColour);
    ipco += tileColour;
    // Flag 1: property indices of 15 bits, as a grid has more tiles than 7 bits can count.
    QByteArray ipma;
    // One entry for the grid and one for each tile; the Exif item has no properties.
    put32(ipma, quint32(count + 1));
    put16(ipma, 1);
    // The grid's own extent, property 1, comes on top of the owned ones.
    put8(ipma, 1 + owned);
    put16(ipma, 1);
    const int colourBoxes = int(options.colour.matrix >= 0) + int(options.colour.icc);
    for (int i = 0; i < owned; ++i) {
        // Transformations are essential; colour is not.
        const bool essential = i >= colourBoxes;
        // The top bit marks a property as essential, which means that a reader that does not know
        // it must not show the item. In the example above the crop is written as 0x8008.
        put16(ipma, (essential ? 0x8000u : 0u) | quint32(3 + count + i));
    }
    for (int i = 0; i < count; ++i) {
        put16(ipma, quint32(i + 2));
        put8(ipma, 2 + tileColours);
        put16(ipma, 0x8000u | quint32(3 + i)); // the configuration is essential
        put16(ipma, 2);
        for (int c = 0; c < tileColours; ++c) {
            put16(ipma, quint32(3 + count + owned + c));
        }
    }
    const QByteArray iprp = box("iprp", box("ipco", ipco) + fullBox("ipma", 0, 1, ipma));

    QByteArray iloc;
    put8(iloc, 0x44); // 4-byte offsets and lengths
    // No base offset is stored, so the extents count from the start of the file.
    put8(iloc, 0x00);
    put16(iloc, quint32(count + 1 + int(exif)));
    quint32 offset = dataStart;
    // Writes one item with a single extent and moves the offset past it. The calls must therefore
    // follow the order of the data in mdat: grid, tiles, Exif. With dataStart 1000 the grid lies
    // at 1000 and the first tile at 1008.
    auto extent = [&](int id, quint32 length) {
        put16(iloc, quint32(id));
        put16(iloc, 0);
        put16(iloc, 1);
        put32(iloc, offset);
        put32(iloc, length);
        offset += length;
    };
    // The grid description that writeGridHeic() builds is 8 bytes long: four single bytes and two
    // 16-bit sizes.
    extent(1, 8);
    for (int i = 0; i < count; ++i) {
        extent(i + 2, quint32(tiles[std::size_t(i)].data.size()));
    }
    if (exif) {
        // Has to be the very block that writeGridHeic() appends, or the recorded length would not
        // match the data.
        extent(count + 2, quint32(exifWithOrientation(options.exifOrientation).size()));
    }

    return fullBox("meta", 0, 0,
                   fullBox("hdlr", 0, 0, hdlr) + fullBox("pitm", 0, 0, pitm) + fullBox("iinf", 0, 0, iinf) +
                       iref + iprp + fullBox("iloc", 0, 0, iloc));
}

} // namespace

QImage photoLike(int width, int height, unsigned seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    // One seeded generator feeds the whole picture, so a draw that is added, removed or moved
    // changes everything painted after it.
    QRandomGenerator random(seed);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height * 0.6);
    sky.setColorAt(0, QColor(40, 90, 170));
    sky.setColorAt(1, QColor(200, 215, 230));
    p.fillRect(image.rect(), sky);
    // Hills.
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath hill;
        hill.moveTo(0, height);
        // The three layers start at 55, 65 and 75 percent of the height, and the nearer ones are
        // painted over the farther.
        const double base = height * (0.55 + 0.1 * layer);
        // A step is a 64th of the width but at least 8 pixels: 10 for a width of 640, 8 for 320.
        for (int x = 0; x <= width; x += std::max(8, width / 64)) {
            hill.lineTo(x, base - height * 0.08 * std::sin(x * 0.004 + layer * 1.7) -
                               random.bounded(height / 80 + 1));
        }
        hill.lineTo(width, height);
        p.fillPath(hill, QColor(50 + 30 * layer, 110 - 20 * layer, 40 + 10 * layer));
    }
    // Buildings with windows: hard edges and regular detail.
    for (int i = 0; i < 40; ++i) {
        const int w = int(random.bounded(width / 30 + 1)) + width / 60;
        const int h = int(random.bounded(height / 4 + 1)) + height / 12;
        const int x = int(random.bounded(width));
        // Buildings of different heights all stand on the same line, three quarters down the
        // picture.
        const int y = int(height * 0.75) - h;
        p.fillRect(x, y, w, h, QColor::fromHsv(int(random.bounded(360)), 40, 90 + int(random.bounded(120))));
        for (int wy = y + 6; wy < y + h - 8; wy += 14) {
            for (int wx = x + 4; wx < x + w - 6; wx += 11) {
                // Two windows in three are dark on average, as bounded(3) gives 0, 1 or 2.
                p.fillRect(wx, wy, 5, 7, random.bounded(3) ? QColor(30, 30, 40) : QColor(250, 230, 150));
            }
        }
    }
    // Grass texture and stones in the foreground.
    p.setPen(QPen(QColor(20, 90, 20), 1));
    for (int i = 0; i < width * 3; ++i) {
        const int x = int(random.bounded(width));
        const int y = int(height * 0.75) + int(random.bounded(height / 4));
        p.drawLine(x, y, x + int(random.bounded(7)) - 3, y - int(random.bounded(12)));
    }
    for (int i = 0; i < 60; ++i) {
        const int r = int(random.bounded(height / 40 + 2)) + 2;
        p.setBrush(QColor::fromHsv(30, 20, 80 + int(random.bounded(100))));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(int(random.bounded(width)), int(height * 0.8) + int(random.bounded(height / 5))),
                      r, r);
    }
    // The painter has to let go of the image before its pixels are written directly.
    p.end();
    // Sensor noise over everything.
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 n = random.generate();
            // One random number serves the three channels with 4 bits each. A value of 0 to 15
            // less 8 shifts a channel by -8 to +7, and the clamp keeps 250 + 7 at 255 instead of
            // letting it spill into the next channel.
            auto jitter = [&](int c, int shift) {
                return std::clamp(c + int((n >> shift) & 15) - 8, 0, 255);
            };
            line[x] = qRgb(jitter(qRed(line[x]), 0), jitter(qGreen(line[x]), 4), jitter(qBlue(line[x]), 8));
        }
    }
    return image;
}

bool writeGridHeic(const QString &path, const QImage &picture, const Options &options, QString *error)
{
    QString why;
    const int side = options.tile;
    // Rounded up, so a width of 1000 with tiles of 512 takes 2 columns. The tile side must be
    // above 0.
    const int columns = (picture.width() + side - 1) / side;
    const int rows = (picture.height() + side - 1) / side;
    // The grid description stores rows and columns less one in a byte each, and the picture's
    // sides in 16 bits.
    if (picture.isNull() || rows > 256 || columns > 256 || picture.width() > 65535 ||
        picture.height() > 65535) {
        why = QStringLiteral("the picture does not fit a grid");
    }
    std::vector<EncodedTile> tiles;
    // `why` doubles as the stop sign: once a tile fails, or the size was refused above, both loops
    // end and the reason is reported below.
    for (int r = 0; why.isEmpty() && r < rows; ++r) {
        for (int c = 0; why.isEmpty() && c < columns; ++c) {
            // Edge tiles are whole tiles too; the grid's size crops what lies past the picture.
            QImage tile(side, side, QImage::Format_RGB32);
            tile.fill(Qt::black);
            // The temporary painter is gone at the end of this statement, so the tile is free to
            // be encoded.
            QPainter(&tile).drawImage(0, 0, picture, c * side, r * side, side, side);
            EncodedTile encoded;
            if (encodeTile(tile, options.quality, encoded, why)) {
                tiles.push_back(std::move(encoded));
            }
        }
    }
    if (!why.isEmpty()) {
        if (error) {
            *error = why;
        }
        return false;
    }

    // Major brand heic, minor version 0, then the compatible brands mif1 and heic.
    QByteArray ftyp("heic");
    put32(ftyp, 0);
    ftyp.append("mif1heic", 8);
    const QByteArray ftypBox = box("ftyp", ftyp);

    QByteArray grid;
    // Version 0, then flags 0, which say that the two sides below take 16 bits each instead of 32.
    put8(grid, 0);
    put8(grid, 0);
    put8(grid, rows - 1);
    put8(grid, columns - 1);
    put16(grid, quint32(picture.width()));
    put16(grid, quint32(picture.height()));
    // The data goes in as grid, tiles, Exif, the order in which metaBox() gives out offsets.
    QByteArray data = grid;
    for (const EncodedTile &tile : tiles) {
        data += tile.data;
    }
    if (options.exifOrientation) {
        data += exifWithOrientation(options.exifOrientation);
    }

    // The meta box does not change size with its offsets, so a first pass measures it.
    const qsizetype metaSize = metaBox(picture.size(), side, tiles, 0, options).size();
    // The 8 is mdat's own header, since offsets point at its contents. ftyp takes 24 bytes, so
    // with a meta box of 600 the data starts at 632.
    const quint32 dataStart = quint32(ftypBox.size() + metaSize + 8);
    const QByteArray file =
        ftypBox + metaBox(picture.size(), side, tiles, dataStart, options) + box("mdat", data);

    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size()) {
        if (error) {
            *error = QStringLiteral("cannot write ") + path;
        }
        return false;
    }
    return true;
}

} // namespace heicfixtures

namespace heicfixtures
{

namespace
{

// A big-endian TIFF block with only the orientation tag, after the 4-byte offset a HEIF Exif
// block starts with.
QByteArray exifWithOrientation(int orientation)
{
    QByteArray block;
    put32(block, 0);
    // The TIFF header: MM for big-endian, the number 42, and the directory at offset 8, counted
    // from MM and not from the 4 bytes before it.
    block.append("MM\0\x2a\0\0\0\x08", 8);
    put16(block, 1);
    // The one entry: the orientation tag, type 3 for a 16-bit number, and a count of 1. The value
    // comes first in its 4-byte field, with two zero bytes behind it; the last 4 bytes say that no
    // other directory follows.
    put16(block, 0x0112);
    put16(block, 3);
    put32(block, 1);
    put16(block, quint32(orientation));
    put16(block, 0);
    put32(block, 0);
    return block;
}

} // namespace

bool writeSingleHeic(const QString &path, const QImage &picture, const SingleOptions &options, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    std::unique_ptr<heif_context, void (*)(heif_context *)> ctx(heif_context_alloc(), heif_context_free);
    heif_encoder *rawEncoder = nullptr;
    if (heif_context_get_encoder_for_format(ctx.get(), heif_compression_HEVC, &rawEncoder).code !=
        heif_error_Ok) {
        return fail(QStringLiteral("no HEVC encoder here"));
    }
    std::unique_ptr<heif_encoder, void (*)(heif_encoder *)> encoder(rawEncoder, heif_encoder_release);
    heif_encoder_set_lossy_quality(encoder.get(), options.quality);
    auto image = heifImageOf(picture);
    std::unique_ptr<heif_encoding_options, void (*)(heif_encoding_options *)> encoding(
        heif_encoding_options_alloc(), heif_encoding_options_free);
    // The numbers 1 to 8 mean the same as in Exif, and others are clamped, so 0 becomes 1, the
    // upright picture. This is independent of exifOrientation below, so a file can carry two
    // orientations that disagree.
    encoding->image_orientation = heif_orientation(std::clamp(options.boxOrientation, 1, 8));
    heif_image_handle *rawHandle = nullptr;
    // Has to come before the Exif block and the thumbnail, which are both attached to the handle
    // it gives.
    if (heif_context_encode_image(ctx.get(), image.get(), encoder.get(), encoding.get(), &rawHandle).code !=
        heif_error_Ok) {
        return fail(QStringLiteral("the encoder refused the picture"));
    }
    std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle *)> handle(rawHandle,
                                                                                   heif_image_handle_release);
    if (options.exifOrientation) {
        const QByteArray exif = exifWithOrientation(options.exifOrientation);
        // libheif adds the 4-byte offset itself.
        if (heif_context_add_exif_metadata(ctx.get(), handle.get(), exif.constData() + 4,
                                           int(exif.size() - 4))
                .code != heif_error_Ok) {
            return fail(QStringLiteral("cannot add the Exif block"));
        }
    }
    // The value is the side of the square the thumbnail has to fit in; 0 makes none.
    if (options.thumbnail) {
        heif_image_handle *thumb = nullptr;
        if (heif_context_encode_thumbnail(ctx.get(), image.get(), handle.get(), encoder.get(), encoding.get(),
                                          options.thumbnail, &thumb)
                .code != heif_error_Ok) {
            return fail(QStringLiteral("cannot encode the thumbnail"));
        }
        // Releases just the handle; the encoded thumbnail stays in the context and is written with
        // it.
        heif_image_handle_release(thumb);
    }
    if (heif_context_write_to_file(ctx.get(), QFile::encodeName(path).constData()).code != heif_error_Ok) {
        return fail(QStringLiteral("cannot write ") + path);
    }
    return true;
}

QImage plainDecode(const QString &path, bool applyBoxes, bool thumbnailItem)
{
    std::unique_ptr<heif_context, void (*)(heif_context *)> ctx(heif_context_alloc(), heif_context_free);
    // With 0 threads libheif decodes in the calling thread.
    heif_context_set_max_decoding_threads(ctx.get(), 0);
    // Like the other failures here, an unreadable file gives a null QImage without a reason.
    if (heif_context_read_from_file(ctx.get(), QFile::encodeName(path).constData(), nullptr).code !=
        heif_error_Ok) {
        return {};
    }
    heif_image_handle *rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(ctx.get(), &rawHandle).code != heif_error_Ok) {
        return {};
    }
    std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle *)> handle(rawHandle,
                                                                                   heif_image_handle_release);
    if (thumbnailItem) {
        heif_item_id id = 0;
        heif_image_handle *rawThumb = nullptr;
        // Asks for one id at most, so the first thumbnail is taken; a file without one gives a
        // null image rather than the main picture.
        if (heif_image_handle_get_list_of_thumbnail_IDs(handle.get(), &id, 1) != 1 ||
            heif_image_handle_get_thumbnail(handle.get(), id, &rawThumb).code != heif_error_Ok) {
            return {};
        }
        // Lets go of the main picture's handle and owns the thumbnail's from here on, so the
        // decoding below serves both cases.
        handle.reset(rawThumb);
    }
    std::unique_ptr<heif_decoding_options, void (*)(heif_decoding_options *)> options(
        heif_decoding_options_alloc(), heif_decoding_options_free);
    // Crop, rotation and mirror are such transformations; ignoring them gives the picture as it
    // was coded.
    options->ignore_transformations = applyBoxes ? 0 : 1;
    heif_image *rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                          options.get())
            .code != heif_error_Ok) {
        return {};
    }
    std::unique_ptr<heif_image, void (*)(const heif_image *)> image(rawImage, heif_image_release);
    const int w = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int h = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t *data = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    QImage out(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        // Copies just the w * 3 bytes of pixels, as the padding at the end of a row can differ
        // between libheif and QImage.
        std::memcpy(out.scanLine(y), data + std::size_t(y) * stride, std::size_t(w) * 3);
    }
    return out;
}

} // namespace heicfixtures
