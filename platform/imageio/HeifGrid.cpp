/*
 * Decodes a HEIC whose primary image is a grid of HEVC tiles, several tiles at a time, straight
 * into one RGB32 picture. read() parses the file's meta box into a Layout, and gives up on
 * whatever it does not fully understand so that the caller can use another way. decode() then lets
 * its threads draw tile numbers from a shared counter. Each thread tries its own libde265 decoder
 * first and, for a tile that one does not cover, wraps the tile as a small HEIF file for libheif.
 * Turns are applied last, to the whole picture.
 */
#include "platform/imageio/HeifGrid.h"

#include <libde265/de265.h>
#include <libheif/heif.h>

#include <QTransform>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace imagedecoding::heif
{

// Rewrites a line of RGBA bytes in place as opaque RGB32 words and drops the alpha. The bytes 11
// 22 33 44 read as 0x44332211 on a little-endian machine and as 0x11223344 on a big-endian one;
// both become 0xff112233.
void toOpaqueRgb32(std::uint32_t *line, int width)
{
    for (int x = 0; x < width; ++x) {
        const std::uint32_t v = line[x];
        if constexpr (std::endian::native == std::endian::little) {
            // In memory R G B A: the word is 0xAABBGGRR; red and blue change places.
            line[x] = 0xff000000u | (v & 0x0000ff00u) | ((v & 0xffu) << 16) | ((v >> 16) & 0xffu);
        } else {
            // The word is 0xRRGGBBAA.
            line[x] = 0xff000000u | (v >> 8);
        }
    }
}

} // namespace imagedecoding::heif

namespace imagedecoding::heif::grid
{

namespace
{

// Limits far above any camera's files, so that a damaged box cannot make us read without end.
constexpr std::uint64_t maxMetaBytes = 32u << 20;
// Also keeps a tile's length within the int that itemData passes on and the 4-byte sizes that
// singleImageHead writes.
constexpr std::uint64_t maxTileBytes = 64u << 20;
// Bounds the walk in metaPayload, which would otherwise do one small read for each box of a file
// made of tiny boxes.
constexpr int maxTopLevelBoxes = 4096;

// An item's bytes: its extents one after the other, each wholly inside the file.
std::optional<QByteArray> itemData(const RegularFile &file, const std::vector<Extent> &extents)
{
    QByteArray data;
    for (const Extent &extent : extents) {
        const QByteArray part = file.readAt(std::int64_t(extent.offset), int(extent.length));
        // A short read means that the extent is not wholly there; part of an item is of no use, so
        // the whole item fails.
        if (part.size() != qsizetype(extent.length)) {
            return std::nullopt;
        }
        data += part;
    }
    return data;
}

// Big-endian reads from a box's bytes; any read past the end makes the reader bad for good.
class Reader
{
  public:
    // Holds a view and no copy, so the bytes must outlive the reader and every view it hands out.
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_at >= m_bytes.size(); }
    // Zero once a read has failed, so that later size checks fail as well.
    qsizetype left() const { return m_ok ? m_bytes.size() - m_at : 0; }

    // Reads an unsigned number of 0 to 8 bytes. Zero bytes is allowed and gives 0 without moving,
    // which the optional fields of iloc rely on. A failed read also gives 0, so callers must look
    // at ok() before they trust a value.
    std::uint64_t uint(int bytes)
    {
        if (!m_ok || bytes < 0 || bytes > 8 || left() < bytes) {
            m_ok = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            v = v << 8 | std::uint8_t(m_bytes[m_at + i]);
        }
        m_at += bytes;
        return v;
    }
    std::uint32_t u8() { return std::uint32_t(uint(1)); }
    std::uint32_t u16() { return std::uint32_t(uint(2)); }
    std::uint32_t u32() { return std::uint32_t(uint(4)); }
    // Gives a view of the next n bytes and moves past them, or an empty view and a bad reader when
    // fewer are left.
    QByteArrayView bytes(qsizetype n)
    {
        if (!m_ok || n < 0 || left() < n) {
            m_ok = false;
            return {};
        }
        QByteArrayView view = m_bytes.sliced(m_at, n);
        m_at += n;
        return view;
    }
    void skip(qsizetype n) { bytes(n); }

  private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    bool m_ok = true;
};

// The three views point into the bytes given to boxesIn and are valid only as long as those are.
struct Box {
    QByteArrayView type;
    QByteArrayView whole;   // header included
    QByteArrayView payload; // after the header
};

// The boxes that follow one another in bytes; nullopt when one of them runs past the end.
std::optional<std::vector<Box>> boxesIn(QByteArrayView bytes)
{
    std::vector<Box> boxes;
    Reader r(bytes);
    while (!r.atEnd()) {
        // Where this box begins: what has been consumed so far is the total less what is left.
        const qsizetype start = bytes.size() - r.left();
        std::uint64_t size = r.u32();
        const QByteArrayView type = r.bytes(4);
        qsizetype header = 8;
        // A size of 1 means that the real size follows the type in 8 bytes, which makes the header
        // 16 bytes long; a size of 0 means that the box runs to the end of its container.
        if (size == 1) {
            size = r.uint(8);
            header = 16;
        } else if (size == 0) {
            size = std::uint64_t(bytes.size() - start);
        }
        // The size counts the header, so a smaller one is damaged and would make the skip below
        // negative. The upper bound keeps the slice inside the container.
        if (!r.ok() || size < std::uint64_t(header) || size > std::uint64_t(bytes.size() - start)) {
            return std::nullopt;
        }
        r.skip(qsizetype(size) - header);
        const QByteArrayView whole = bytes.sliced(start, qsizetype(size));
        boxes.push_back({type, whole, whole.sliced(header)});
    }
    return boxes;
}

// Version and flags of a full box, and what follows them.
struct FullBox {
    int version = 0;
    std::uint32_t flags = 0;
    // A view into the payload that was given; it may be empty.
    QByteArrayView rest;
};

// Splits off the 4 bytes, one of version and three of flags, that begin a full box; nullopt when
// the payload is shorter than that.
std::optional<FullBox> fullBox(QByteArrayView payload)
{
    if (payload.size() < 4) {
        return std::nullopt;
    }
    Reader r(payload);
    FullBox box;
    box.version = int(r.u8());
    box.flags = std::uint32_t(r.uint(3));
    box.rest = payload.sliced(4);
    return box;
}

// The top-level meta box's payload, read from the file.
std::optional<QByteArray> metaPayload(const RegularFile &file)
{
    const std::uint64_t fileSize = std::uint64_t(file.size());
    std::uint64_t at = 0;
    // Walks from box to box by their sizes and reads only the headers, so that the large mdat box
    // is stepped over and not loaded.
    for (int i = 0; i < maxTopLevelBoxes && at + 8 <= fileSize; ++i) {
        // Sixteen bytes cover the longer of the two header forms.
        const QByteArray head = file.readAt(std::int64_t(at), 16);
        Reader r(head);
        std::uint64_t size = r.u32();
        const QByteArrayView type = r.bytes(4);
        std::uint64_t header = 8;
        if (size == 1) {
            size = r.uint(8);
            header = 16;
        } else if (size == 0) {
            size = fileSize - at;
        }
        // The size is compared with what is left of the file, not added to the position first, so
        // a huge 64-bit size cannot wrap round.
        if (!r.ok() || size < header || size > fileSize - at) {
            return std::nullopt;
        }
        if (type == "meta") {
            if (size - header > maxMetaBytes) {
                return std::nullopt;
            }
            return itemData(file, {{at + header, size - header}});
        }
        at += size;
    }
    return std::nullopt;
}

// Where an item's bytes are. The offsets already include the item's base offset, and they count
// from the start of whatever the method names.
struct ItemLocation {
    int method = 0; // 0 the file, 1 the meta box's idat
    std::vector<Extent> extents;
};

// Reads the iloc box into a map from item id to location. The widths of its fields come from the
// box itself and its version, so each field has to be read in order even when its value is not
// wanted.
std::optional<std::map<std::uint32_t, ItemLocation>> readLocations(QByteArrayView payload)
{
    const auto box = fullBox(payload);
    if (!box || box->version > 2) {
        return std::nullopt;
    }
    Reader r(box->rest);
    const int sizes = int(r.u8());
    // Two widths share a byte: 0x44 means 4-byte offsets and 4-byte lengths.
    const int offsetSize = sizes >> 4;
    const int lengthSize = sizes & 15;
    const int more = int(r.u8());
    const int baseOffsetSize = more >> 4;
    // Version 0 has no extent index, and its low four bits are reserved, so they must not be taken
    // as a width.
    const int indexSize = box->version >= 1 ? (more & 15) : 0;
    // A width of 0 means that the field is absent and counts as 0.
    auto valid = [](int n) { return n == 0 || n == 4 || n == 8; };
    if (!valid(offsetSize) || !valid(lengthSize) || !valid(baseOffsetSize) || !valid(indexSize)) {
        return std::nullopt;
    }
    const std::uint32_t count = box->version < 2 ? r.u16() : r.u32();
    std::map<std::uint32_t, ItemLocation> items;
    // The count comes from the file; the test of the reader ends the loop as soon as the box runs
    // out.
    for (std::uint32_t i = 0; i < count && r.ok(); ++i) {
        const std::uint32_t id = box->version < 2 ? r.u16() : r.u32();
        ItemLocation location;
        if (box->version >= 1) {
            location.method = int(r.u16() & 15);
        }
        const std::uint32_t dataReference = r.u16();
        const std::uint64_t base = r.uint(baseOffsetSize);
        const std::uint32_t extents = r.u16();
        // A data reference other than 0 places the bytes somewhere other than this file, which the
        // reads here cannot follow.
        if (dataReference != 0 || extents > 4096) {
            return std::nullopt;
        }
        for (std::uint32_t e = 0; e < extents && r.ok(); ++e) {
            // The index is read only to get past it.
            r.uint(indexSize);
            const std::uint64_t offset = r.uint(offsetSize);
            const std::uint64_t length = r.uint(lengthSize);
            // Checked before the addition, which would otherwise wrap round and point at the wrong
            // bytes.
            if (offset > UINT64_MAX - base) {
                return std::nullopt;
            }
            location.extents.push_back({base + offset, length});
        }
        items[id] = std::move(location);
    }
    if (!r.ok()) {
        return std::nullopt;
    }
    return items;
}

// Reads the iinf box into a map from item id to its four-letter type. The stated count has to
// match the entries found.
std::optional<std::map<std::uint32_t, QByteArray>> readItemTypes(QByteArrayView payload)
{
    const auto box = fullBox(payload);
    if (!box) {
        return std::nullopt;
    }
    Reader r(box->rest);
    const std::uint32_t count = box->version == 0 ? r.u16() : r.u32();
    const auto entries = boxesIn(box->rest.sliced(box->version == 0 ? 2 : 4));
    if (!r.ok() || !entries || entries->size() != count) {
        return std::nullopt;
    }
    std::map<std::uint32_t, QByteArray> types;
    for (const Box &entry : *entries) {
        const auto infe = fullBox(entry.payload);
        // Entries before version 2 have no four-letter item type, so the tiles could not be told
        // apart from other items.
        if (entry.type != "infe" || !infe || infe->version < 2) {
            return std::nullopt;
        }
        Reader e(infe->rest);
        const std::uint32_t id = infe->version == 2 ? e.u16() : e.u32();
        e.u16(); // protection index
        const QByteArrayView type = e.bytes(4);
        if (!e.ok()) {
            return std::nullopt;
        }
        types[id] = type.toByteArray();
    }
    return types;
}

// The items a grid is derived from, in order.
std::optional<std::vector<std::uint32_t>> readDerivedFrom(QByteArrayView payload, std::uint32_t gridId)
{
    const auto box = fullBox(payload);
    const auto references = box ? boxesIn(box->rest) : std::nullopt;
    if (!references || box->version > 1) {
        return std::nullopt;
    }
    // Version 0 stores 2-byte item ids and version 1 stores 4-byte ones, for the source and the
    // targets alike.
    const int idBytes = box->version == 0 ? 2 : 4;
    std::optional<std::vector<std::uint32_t>> found;
    for (const Box &reference : *references) {
        Reader r(reference.payload);
        const std::uint32_t from = std::uint32_t(r.uint(idBytes));
        const std::uint32_t count = r.u16();
        std::vector<std::uint32_t> to;
        for (std::uint32_t i = 0; i < count && r.ok(); ++i) {
            to.push_back(std::uint32_t(r.uint(idBytes)));
        }
        // One cut-off reference spoils the whole box, even when it belongs to another item.
        if (!r.ok()) {
            return std::nullopt;
        }
        if (reference.type == "dimg" && from == gridId) {
            if (found) {
                return std::nullopt; // two lists: which one holds is not ours to guess
            }
            found = std::move(to);
        }
    }
    // Still nullopt when no dimg reference starts at the grid. The order of the list matters: tile
    // i goes to row i / columns and column i % columns.
    return found;
}

// Each item's properties, whole boxes in the order of its associations.
std::optional<std::map<std::uint32_t, std::vector<Property>>> readProperties(QByteArrayView payload)
{
    const auto children = boxesIn(payload);
    if (!children) {
        return std::nullopt;
    }
    std::optional<std::vector<Box>> container;
    // Kept until every child has been seen, because an index in ipma can only be resolved once
    // ipco has been read, whichever comes first.
    std::vector<FullBox> associations;
    for (const Box &child : *children) {
        if (child.type == "ipco") {
            container = boxesIn(child.payload);
            if (!container) {
                return std::nullopt;
            }
        } else if (child.type == "ipma") {
            const auto box = fullBox(child.payload);
            if (!box) {
                return std::nullopt;
            }
            associations.push_back(*box);
        }
    }
    if (!container) {
        return std::nullopt;
    }
    std::map<std::uint32_t, std::vector<Property>> items;
    for (const FullBox &box : associations) {
        Reader r(box.rest);
        const std::uint32_t count = r.u32();
        for (std::uint32_t i = 0; i < count && r.ok(); ++i) {
            const std::uint32_t id = box.version < 1 ? r.u16() : r.u32();
            const std::uint32_t n = r.u8();
            // A reference into the map, so an item that is listed again adds to its earlier
            // properties and does not replace them.
            std::vector<Property> &properties = items[id];
            for (std::uint32_t a = 0; a < n && r.ok(); ++a) {
                // Flag bit 0 selects 2-byte associations. The top bit says that the property is
                // essential and the rest is its index: in the narrow form 0x85 is essential
                // property 5.
                const bool wide = box.flags & 1;
                const std::uint32_t value = wide ? r.u16() : r.u8();
                const bool essential = value & (wide ? 0x8000u : 0x80u);
                const std::uint32_t index = value & (wide ? 0x7fffu : 0x7fu);
                // Index 0 means that no property is associated; real indexes start at 1, hence the
                // index - 1 below.
                if (index == 0) {
                    continue;
                }
                if (index > container->size()) {
                    return std::nullopt;
                }
                // Copied out of the meta bytes, because the Layout that ends up holding it
                // outlives them.
                properties.push_back({(*container)[index - 1].whole.toByteArray(), essential});
            }
        }
        if (!r.ok()) {
            return std::nullopt;
        }
    }
    return items;
}

// The type sits in bytes 4 to 7, after the size. boxesIn lets no box through with less than an
// 8-byte header, so the slice stays inside.
QByteArrayView typeOf(const Property &property)
{
    return QByteArrayView(property.box).sliced(4, 4);
}

// Width and height of an ispe property.
std::optional<std::pair<std::uint32_t, std::uint32_t>> extentOf(const Property &property)
{
    const auto box = fullBox(QByteArrayView(property.box).sliced(8));
    if (!box) {
        return std::nullopt;
    }
    Reader r(box->rest);
    const std::uint32_t w = r.u32();
    const std::uint32_t h = r.u32();
    if (!r.ok()) {
        return std::nullopt;
    }
    return std::pair{w, h};
}

// The bytes of an item from the idat box.
std::optional<QByteArray> fromIdat(const ItemLocation &location, QByteArrayView idat)
{
    QByteArray data;
    for (const Extent &extent : location.extents) {
        // The first test must come before the second, whose subtraction would wrap round if the
        // offset lay past the end.
        if (extent.offset > std::uint64_t(idat.size()) ||
            extent.length > std::uint64_t(idat.size()) - extent.offset) {
            return std::nullopt;
        }
        // Here a length of 0 means everything up to the end of idat. itemData has no such rule, so
        // read() turns down empty extents in the file.
        const std::uint64_t length = extent.length ? extent.length : std::uint64_t(idat.size()) - extent.offset;
        data += idat.sliced(qsizetype(extent.offset), qsizetype(length)).toByteArray();
    }
    return data;
}

// --- Writing one tile as a HEIF file of its own ---------------------------------------------

void put(QByteArray &out, std::uint64_t v, int bytes)
{
    // Writes the low bytes of v, highest first: 0x0102 in 4 bytes gives 00 00 01 02. Above 8 bytes
    // the leading ones are plain zeros, because shifting a 64-bit value that far is undefined; the
    // 12 reserved bytes of hdlr are written that way.
    for (int i = bytes - 1; i >= 0; --i) {
        out.append(i < 8 ? char((v >> (8 * i)) & 0xff) : '\0');
    }
}

QByteArray boxOf(const char *type, const QByteArray &payload)
{
    QByteArray out;
    // The size counts its own 4 bytes and the type's 4: the 16-byte payload of ftyp below makes a
    // box of 24.
    put(out, std::uint64_t(8 + payload.size()), 4);
    out.append(type, 4);
    return out + payload;
}

QByteArray fullBoxOf(const char *type, int version, std::uint32_t flags, const QByteArray &payload)
{
    QByteArray head;
    put(head, std::uint64_t(version), 1);
    put(head, flags, 3);
    return boxOf(type, head + payload);
}

// A file whose only image is the tile, with the tile's properties; its coded data is appended
// after the returned bytes, in an mdat box whose header ends them.
QByteArray singleImageHead(const Tile &tile, std::uint64_t dataBytes)
{
    // The payload of ftyp: the major brand, a minor version of 0, then the two compatible brands.
    QByteArray ftyp("heic");
    put(ftyp, 0, 4);
    ftyp.append("mif1heic", 8);

    // Marks the meta box as describing a picture: 4 zero bytes, the handler type, 12 reserved
    // bytes and an empty name.
    QByteArray hdlr;
    put(hdlr, 0, 4);
    hdlr.append("pict", 4);
    put(hdlr, 0, 12);
    put(hdlr, 0, 1);

    // The tile is item 1. The same id has to appear in infe, ipma and iloc below.
    QByteArray pitm;
    put(pitm, 1, 2);

    // The item's id, no protection, the type of an HEVC-coded image and an empty name.
    QByteArray infe;
    put(infe, 1, 2);
    put(infe, 0, 2);
    infe.append("hvc1", 4);
    put(infe, 0, 1);
    QByteArray iinf;
    put(iinf, 1, 2);
    iinf += fullBoxOf("infe", 2, 0, infe);

    const std::vector<Property> &properties = tile.properties;
    QByteArray ipco;
    QByteArray ipma;
    put(ipma, 1, 4);
    put(ipma, 1, 2);
    // The count is a single byte, which is why read() refuses a tile with more than 255
    // properties.
    put(ipma, properties.size(), 1);
    for (std::size_t i = 0; i < properties.size(); ++i) {
        ipco += properties[i].box;
        // Properties are numbered from 1 in the order in which they go into ipco: the third, if
        // essential, is written as 0x8003. The 2-byte form, chosen by flag 1 on ipma, is needed
        // because the 1-byte form reaches only index 127.
        put(ipma, (properties[i].essential ? 0x8000u : 0u) | std::uint32_t(i + 1), 2);
    }
    const QByteArray iprp = boxOf("iprp", boxOf("ipco", ipco) + fullBoxOf("ipma", 0, 1, ipma));

    // One item with one extent: the tile's extents have already been joined, so a single offset
    // and length describe them.
    auto ilocFor = [&](std::uint64_t offset) {
        QByteArray iloc;
        put(iloc, 0x44, 1); // 4-byte offsets and lengths
        put(iloc, 0, 1);
        put(iloc, 1, 2);
        put(iloc, 1, 2);
        put(iloc, 0, 2);
        put(iloc, 1, 2);
        put(iloc, offset, 4);
        put(iloc, dataBytes, 4);
        return fullBoxOf("iloc", 0, 0, iloc);
    };
    // Called twice: once to measure the head, then again with the real offset.
    auto headWith = [&](std::uint64_t offset) {
        return boxOf("ftyp", ftyp) +
               fullBoxOf("meta", 0, 0,
                         fullBoxOf("hdlr", 0, 0, hdlr) + fullBoxOf("pitm", 0, 0, pitm) +
                             fullBoxOf("iinf", 0, 0, iinf) + iprp + ilocFor(offset));
    };
    // The offset's field has a fixed width, so the head's size does not depend on it.
    const std::uint64_t dataStart = std::uint64_t(headWith(0).size()) + 8;
    // The extra 8 in dataStart are the mdat header added below, so the offset names the first byte
    // after the returned head. The caller has to append exactly dataBytes bytes there.
    QByteArray head = headWith(dataStart);
    put(head, 8 + dataBytes, 4);
    head.append("mdat", 4);
    return head;
}

// One deleter for the four libheif types; the overload that fits the pointer releases it, and
// unique_ptr does not call it for null.
struct HeifFree {
    void operator()(heif_context *c) const { heif_context_free(c); }
    void operator()(heif_image_handle *h) const { heif_image_handle_release(h); }
    void operator()(heif_image *i) const { heif_image_release(i); }
    void operator()(heif_decoding_options *o) const { heif_decoding_options_free(o); }
};
template <typename T> using Owned = std::unique_ptr<T, HeifFree>;

QString why(const heif_error &error)
{
    return QString::fromUtf8(error.message ? error.message : "HEIF error");
}

// Decodes tile `index` into its place in `out`; an empty string when it went well.
QString decodeTile(const RegularFile &source, const Layout &layout, std::size_t index, uchar *out,
                   qsizetype outStride)
{
    // The slow path for a single tile, used when StreamDecoder does not cover it. It builds its
    // own context each time and shares nothing writable with other threads except the picture,
    // where each tile has its own rectangle.
    const Tile &tile = layout.tiles[index];
    const std::optional<QByteArray> data = itemData(source, tile.extents);
    if (!data) {
        return QStringLiteral("A tile of the picture cannot be read");
    }
    // libheif reads these bytes without copying them, so they have to outlive the context.
    // Declaring them before ctx ensures that, since locals are destroyed in reverse order.
    const QByteArray file = singleImageHead(tile, std::uint64_t(data->size())) + *data;

    Owned<heif_context> ctx(heif_context_alloc());
    if (!ctx) {
        return QStringLiteral("No HEIF context");
    }
    // The threads in decode() already share out the tiles, so more of them inside a tile would
    // only compete with those.
    heif_context_set_max_decoding_threads(ctx.get(), 1);
    heif_error err = heif_context_read_from_memory_without_copy(ctx.get(), file.constData(), std::size_t(file.size()), nullptr);
    heif_image_handle *rawHandle = nullptr;
    if (err.code == heif_error_Ok) {
        err = heif_context_get_primary_image_handle(ctx.get(), &rawHandle);
    }
    Owned<heif_image_handle> handle(rawHandle);
    if (err.code != heif_error_Ok || !handle) {
        return why(err);
    }
    Owned<heif_decoding_options> options(heif_decoding_options_alloc());
    // Turns belong to the whole grid and are applied once, after all its tiles are in place.
    options->ignore_transformations = 1;
    options->convert_hdr_to_8bit = 1;
    heif_image *rawImage = nullptr;
    err = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, options.get());
    Owned<heif_image> image(rawImage);
    if (err.code != heif_error_Ok || !image) {
        return why(err);
    }
    int stride = 0;
    const std::uint8_t *pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    // The copy below trusts the layout's tile size, so a picture of another size would be read
    // past its end or leave a gap.
    if (!pixels || heif_image_get_width(image.get(), heif_channel_interleaved) != layout.tileWidth ||
        heif_image_get_height(image.get(), heif_channel_interleaved) != layout.tileHeight ||
        stride < layout.tileWidth * 4) {
        return QStringLiteral("A tile of the picture has the wrong size");
    }
    // Tiles run row by row: with 8 columns of 512 x 512 tiles, index 10 is row 1, column 2, and
    // starts at x 1024, y 512.
    const int row = int(index) / layout.columns;
    const int column = int(index) % layout.columns;
    const int x0 = column * layout.tileWidth;
    const int y0 = row * layout.tileHeight;
    // The last column and row may stick out of the picture and are cut: a 4032-wide picture with
    // 512-wide tiles takes only 448 pixels from column 7, which starts at 3584.
    const int w = std::min(layout.tileWidth, layout.width - x0);
    const int h = std::min(layout.tileHeight, layout.height - y0);
    for (int y = 0; y < h; ++y) {
        // The cast comes before x0 is added, so x0 counts pixels and not bytes.
        auto *line = reinterpret_cast<std::uint32_t *>(out + (y0 + y) * outStride) + x0;
        std::memcpy(line, pixels + std::size_t(y) * std::size_t(stride), std::size_t(w) * 4);
        // Done in the picture itself and only for the visible part, because libheif's plane is
        // read-only here.
        toOpaqueRgb32(line, w);
    }
    return {};
}

// --- Decoding the tiles' HEVC streams ourselves -------------------------------------------
//
// libheif makes a decoder, a copy of the decoded planes and an RGBA picture for every tile and
// throws them away again. Each thread here keeps one libde265 decoder for all its tiles and turns
// the decoded planes into RGB straight into the final picture, the way libheif does (nearest
// chroma sample, the tile's own matrix and range, rounded to nearest). Tiles this does not cover
// (more than 8 bits, other chroma layouts, other matrices) go through libheif one by one.

// How YCbCr becomes RGB: Kr and Kb of the matrix and the range of the samples.
struct Conversion {
    // The factors by which the two chroma samples, centred on zero, add to red, green and blue.
    // Luma adds to each colour with a factor of 1, or after stretching in studio range.
    double rCr = 0, gCb = 0, gCr = 0, bCb = 0;
    bool fullRange = true;
};

// Picks the colour conversion from the tile's colr property; nullopt sends the tile to libheif. If
// there are several nclx descriptions, the last one counts.
std::optional<Conversion> conversionFor(const std::vector<Property> &properties)
{
    // Without colour information libheif takes BT.601 at full range.
    int matrix = 6;
    bool fullRange = true;
    for (const Property &p : properties) {
        if (typeOf(p) != "colr") {
            continue;
        }
        Reader r(QByteArrayView(p.box).sliced(8));
        // Other kinds of colr, such as an ICC profile, do not name a matrix and leave the defaults
        // as they are.
        if (r.bytes(4) != "nclx") {
            continue;
        }
        r.u16(); // primaries
        r.u16(); // transfer
        matrix = int(r.u16());
        // The range is the top bit of its byte; the other seven are reserved.
        fullRange = r.u8() & 0x80;
        if (!r.ok()) {
            return std::nullopt;
        }
    }
    double kr = 0;
    double kb = 0;
    switch (matrix) {
    case 1: // BT.709
        kr = 0.2126;
        kb = 0.0722;
        break;
    case 5: // BT.601
    case 6:
        kr = 0.299;
        kb = 0.114;
        break;
    default: // what else libheif does is its own affair
        return std::nullopt;
    }
    // The three weights add up to 1, and the factors follow from solving the luma equation. For
    // BT.601 they come to 1.402 for rCr, 1.772 for bCb, about -0.344 for gCb and about -0.714 for
    // gCr.
    const double kg = 1 - kr - kb;
    Conversion c;
    c.rCr = 2 * (1 - kr);
    c.bCb = 2 * (1 - kb);
    c.gCb = -2 * kb * (1 - kb) / kg;
    c.gCr = -2 * kr * (1 - kr) / kg;
    c.fullRange = fullRange;
    return c;
}

// Clamps before rounding, so a colour outside the range ends at 0 or 255 and cannot spill into the
// neighbouring channel of the packed word.
inline std::uint32_t channel(double v)
{
    return v <= 0 ? 0u : v >= 255 ? 255u : std::uint32_t(std::lround(v));
}

// Planes of 8-bit 4:2:0 YCbCr into w x h opaque RGB32 pixels.
void toRgb32(const de265_image *picture, const Conversion &c, int w, int h, uchar *out, qsizetype outStride)
{
    int yStride = 0;
    int cbStride = 0;
    int crStride = 0;
    const std::uint8_t *yPlane = de265_get_image_plane(picture, 0, &yStride);
    const std::uint8_t *cbPlane = de265_get_image_plane(picture, 1, &cbStride);
    const std::uint8_t *crPlane = de265_get_image_plane(picture, 2, &crStride);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t *ys = yPlane + std::ptrdiff_t(y) * yStride;
        // In 4:2:0 one chroma sample serves a block of 2 x 2 pixels, so rows 6 and 7 both read
        // chroma row 3, and columns do the same.
        const std::uint8_t *cbs = cbPlane + std::ptrdiff_t(y / 2) * cbStride;
        const std::uint8_t *crs = crPlane + std::ptrdiff_t(y / 2) * crStride;
        auto *line = reinterpret_cast<std::uint32_t *>(out + y * outStride);
        for (int x = 0; x < w; ++x) {
            double luma = ys[x];
            // Chroma is stored with 128 as its zero.
            double cb = int(cbs[x / 2]) - 128;
            double cr = int(crs[x / 2]) - 128;
            if (!c.fullRange) {
                // libheif's own factors for studio range (near 255/219 and 255/224).
                luma = (luma - 16) * 1.1689;
                cb *= 1.1429;
                cr *= 1.1429;
            }
            // Luma 235 in studio range gives (235 - 16) * 1.1689, just under 256, which channel
            // brings down to 255.
            line[x] = 0xff000000u | channel(luma + c.rCr * cr) << 16 |
                      channel(luma + c.gCb * cb + c.gCr * cr) << 8 | channel(luma + c.bCb * cb);
        }
    }
}

// One libde265 decoder, used for tile after tile by a single thread. decode() pushes the parameter
// sets, then the picture data, takes one picture out and resets the decoder, so nothing of one
// tile reaches the next. It holds state between those steps and cannot be shared between threads.
class StreamDecoder
{
  public:
    StreamDecoder() : m_ctx(de265_new_decoder()) {}
    ~StreamDecoder()
    {
        if (m_ctx) {
            de265_free_decoder(m_ctx);
        }
    }
    // A copy would free the same decoder context twice.
    StreamDecoder(const StreamDecoder &) = delete;
    StreamDecoder &operator=(const StreamDecoder &) = delete;

    // Decodes the tile into its place; false when it is not one this decoder covers (the reason
    // in error when the stream is broken).
    bool decode(const RegularFile &file, const Layout &layout, std::size_t index, uchar *out, qsizetype outStride,
                QString &error)
    {
        const Tile &tile = layout.tiles[index];
        // Settled before anything is pushed, so an unsupported matrix costs no decoding.
        const std::optional<Conversion> conversion = conversionFor(tile.properties);
        if (!conversion) {
            return false;
        }
        if (!m_ctx) {
            return false;
        }
        m_units = 0;
        const std::optional<QByteArray> data = itemData(file, tile.extents);
        // The configuration has to go first: it supplies the parameter sets that the picture needs
        // and the length size that pushData splits by.
        if (!data || !pushConfiguration(tile) || !pushData(*data)) {
            // Drops whatever was pushed before the failure, so that the next tile starts afresh.
            de265_reset(m_ctx);
            return false;
        }
        de265_flush_data(m_ctx);
        // All the input is in: decoding goes on while it has work and says nothing is wrong, and
        // each call takes at least one NAL unit, so the pushed units bound the calls.
        const de265_image *picture = nullptr;
        for (int more = 1, calls = 0; more && !picture && calls <= m_units + 4; ++calls) {
            const de265_error err = de265_decode(m_ctx, &more);
            picture = de265_get_next_picture(m_ctx);
            if (err != DE265_OK) {
                break;
            }
        }
        // The stream itself is checked again, because its parameter sets may differ from what the
        // hvcC header states, and toRgb32 assumes one byte a sample and chroma halved both ways.
        const bool covered = picture && de265_get_chroma_format(picture) == de265_chroma_420 &&
                             de265_get_bits_per_pixel(picture, 0) == 8 &&
                             de265_get_bits_per_pixel(picture, 1) == 8 && de265_get_bits_per_pixel(picture, 2) == 8;
        // The call still returns true with the error set, so decode() gives up on the grid and
        // does not try this tile with libheif.
        if (covered && (de265_get_image_width(picture, 0) != layout.tileWidth ||
                        de265_get_image_height(picture, 0) != layout.tileHeight)) {
            error = QStringLiteral("A tile of the picture has the wrong size");
        } else if (covered) {
            const int row = int(index) / layout.columns;
            const int column = int(index) % layout.columns;
            const int x0 = column * layout.tileWidth;
            const int y0 = row * layout.tileHeight;
            // Only the visible part of an edge tile is converted. The offset counts bytes here,
            // hence the 4 for each pixel.
            toRgb32(picture, *conversion, std::min(layout.tileWidth, layout.width - x0),
                    std::min(layout.tileHeight, layout.height - y0), out + y0 * outStride + qsizetype(x0) * 4,
                    outStride);
        }
        // The picture belongs to the decoder, so it is given back only after its pixels have been
        // converted.
        if (picture) {
            de265_release_next_picture(m_ctx);
        }
        de265_reset(m_ctx);
        return covered;
    }

  private:
    // The parameter sets of the tile's configuration record; also learns the NAL length size.
    bool pushConfiguration(const Tile &tile)
    {
        for (const Property &p : tile.properties) {
            if (typeOf(p) != "hvcC") {
                continue;
            }
            Reader r(QByteArrayView(p.box).sliced(8));
            // Skips the version, profile, compatibility, level and similar fields up to the chroma
            // format.
            r.skip(16);
            // 8-bit 4:2:0 is what this decoder turns into RGB; anything else goes to libheif
            // before it is decoded here for nothing.
            const std::uint32_t chroma = r.u8() & 3;
            // Stored as the bit depth less 8, so 0 means 8 bits.
            const std::uint32_t lumaBits = r.u8() & 7;
            const std::uint32_t chromaBits = r.u8() & 7;
            if (chroma != 1 || lumaBits != 0 || chromaBits != 0) {
                return false;
            }
            // The average frame rate.
            r.skip(2);
            // Stored less one: 3 means 4-byte lengths. pushData depends on this value, and it is
            // set anew for each tile.
            m_lengthBytes = int(r.u8() & 3) + 1;
            const std::uint32_t arrays = r.u8();
            for (std::uint32_t a = 0; a < arrays && r.ok(); ++a) {
                r.u8(); // the NAL type
                const std::uint32_t count = r.u16();
                for (std::uint32_t i = 0; i < count && r.ok(); ++i) {
                    const QByteArrayView nal = r.bytes(r.u16());
                    if (r.ok() && !push(nal)) {
                        return false;
                    }
                }
            }
            // Length sizes of 1, 2 and 4 bytes are accepted. A tile without any hvcC property
            // fails below, since its stream has no parameter sets.
            return r.ok() && m_lengthBytes != 3;
        }
        return false;
    }

    // The tile's coded picture, NAL unit by NAL unit.
    bool pushData(QByteArrayView data)
    {
        Reader r(data);
        while (!r.atEnd()) {
            // Each unit is preceded by its length in m_lengthBytes bytes. A length past the end
            // makes the reader bad, and the tile is then refused.
            const QByteArrayView nal = r.bytes(qsizetype(r.uint(m_lengthBytes)));
            if (!r.ok() || !push(nal)) {
                return false;
            }
        }
        return true;
    }

    bool push(QByteArrayView nal)
    {
        // Counted for parameter sets and picture data alike; decode() uses the sum to limit its
        // calls.
        ++m_units;
        return de265_isOK(de265_push_NAL(m_ctx, nal.data(), int(nal.size()), 0, nullptr));
    }

    // Owned. It is null when libde265 could not make a decoder, and each tile is then left to
    // libheif.
    de265_decoder_context *m_ctx;
    int m_lengthBytes = 4;
    int m_units = 0; // pushed for the tile being decoded
};

// Applies the turns in the order of the grid's properties, which matters because a mirror followed
// by a quarter turn differs from the reverse. A quarter turn swaps width and height.
QImage turned(QImage image, const std::vector<Turn> &turns)
{
    for (const Turn &turn : turns) {
        if (turn.kind == Turn::Mirror) {
            // As libheif reads the box: axis 0 turns the picture upside down, 1 left to right.
            image.mirror(turn.value == 1, turn.value == 0);
        } else if (turn.value == 2) {
            // Half a turn equals mirroring both ways and keeps the size.
            image.mirror(true, true);
        } else if (turn.value != 0) {
            // Counter-clockwise quarter turns; Qt's angles turn clockwise on screen.
            image = image.transformed(QTransform().rotate(turn.value == 1 ? 270 : 90));
        }
    }
    return image;
}

} // namespace

std::optional<Layout> read(const RegularFile &file)
{
    // The boxes and views below point into this buffer, so it has to stay alive until the function
    // returns.
    const auto payload = metaPayload(file);
    const auto meta = payload ? fullBox(*payload) : std::nullopt;
    const auto boxes = meta ? boxesIn(meta->rest) : std::nullopt;
    if (!boxes) {
        return std::nullopt;
    }
    std::optional<std::uint32_t> primary;
    std::optional<std::map<std::uint32_t, ItemLocation>> locations;
    std::optional<std::map<std::uint32_t, QByteArray>> types;
    std::optional<std::map<std::uint32_t, std::vector<Property>>> properties;
    QByteArrayView idat;
    QByteArrayView iref;
    bool picture = false;
    // Everything is gathered first and combined afterwards, so the order of the boxes in the file
    // does not matter.
    for (const Box &box : *boxes) {
        if (box.type == "hdlr") {
            const auto hdlr = fullBox(box.payload);
            // The handler type follows 4 bytes that are not needed here.
            picture = hdlr && hdlr->rest.size() >= 8 && hdlr->rest.sliced(4, 4) == "pict";
        } else if (box.type == "pitm") {
            const auto pitm = fullBox(box.payload);
            if (pitm) {
                Reader r(pitm->rest);
                const std::uint32_t id = pitm->version == 0 ? r.u16() : r.u32();
                if (r.ok()) {
                    primary = id;
                }
            }
        } else if (box.type == "iloc") {
            locations = readLocations(box.payload);
        } else if (box.type == "iinf") {
            types = readItemTypes(box.payload);
        } else if (box.type == "iprp") {
            properties = readProperties(box.payload);
        } else if (box.type == "idat") {
            idat = box.payload;
        } else if (box.type == "iref") {
            iref = box.payload;
        }
    }
    // A box that is missing and one that could not be parsed look the same here, and either ends
    // the attempt. An absent idat is accepted, since the grid's description may lie in the file
    // instead.
    if (!picture || !primary || !locations || !types || !properties || iref.isEmpty()) {
        return std::nullopt;
    }
    const auto typeOfItem = types->find(*primary);
    const auto gridPlace = locations->find(*primary);
    if (typeOfItem == types->end() || typeOfItem->second != "grid" || gridPlace == locations->end()) {
        return std::nullopt;
    }
    const auto tileIds = readDerivedFrom(iref, *primary);
    if (!tileIds || tileIds->empty()) {
        return std::nullopt;
    }

    // The grid's own description: its rows, columns and size.
    std::optional<QByteArray> gridData;
    if (gridPlace->second.method == 1) {
        gridData = fromIdat(gridPlace->second, idat);
    } else if (gridPlace->second.method == 0) {
        const auto &extents = gridPlace->second.extents;
        // The description takes only 8 or 12 bytes, so longer extents are refused unread.
        if (std::all_of(extents.begin(), extents.end(),
                        [](const Extent &e) { return e.length > 0 && e.length <= 64; })) {
            gridData = itemData(file, extents);
        }
    }
    if (!gridData) {
        return std::nullopt;
    }
    Layout layout;
    {
        Reader r(*gridData);
        const std::uint32_t version = r.u8();
        const std::uint32_t flags = r.u8();
        // Rows and columns are stored less one: a byte of 7 means 8.
        layout.rows = int(r.u8()) + 1;
        layout.columns = int(r.u8()) + 1;
        const int sizeBytes = (flags & 1) ? 4 : 2;
        const std::uint64_t w = r.uint(sizeBytes);
        const std::uint64_t h = r.uint(sizeBytes);
        // The upper bound keeps both sides within an int.
        if (!r.ok() || version != 0 || w == 0 || h == 0 || w > 1u << 30 || h > 1u << 30) {
            return std::nullopt;
        }
        layout.width = int(w);
        layout.height = int(h);
    }
    // Each cell needs its own tile: 6 rows of 8 columns need exactly 48.
    if (tileIds->size() != std::size_t(layout.rows) * std::size_t(layout.columns)) {
        return std::nullopt;
    }

    // What the grid item carries: colour, turns and its extent are understood; a crop, or any
    // other property it requires, is left to libheif.
    for (const Property &p : (*properties)[*primary]) {
        const QByteArrayView type = typeOf(p);
        if (type == "colr") {
            // libheif turns each tile into RGB by the tile's own colour, not the grid's.
            continue;
        } else if (type == "irot" || type == "imir") {
            if (p.box.size() < 9) {
                return std::nullopt;
            }
            // Only the low bits count: two for the number of quarter turns and one for the mirror
            // axis.
            const int value = std::uint8_t(p.box[8]) & (type == "irot" ? 3 : 1);
            layout.turns.push_back({type == "irot" ? Turn::Rotate : Turn::Mirror, value});
        } else if (type == "ispe" || type == "pixi") {
            continue;
        } else if (type == "clap" || p.essential) {
            return std::nullopt;
        }
    }

    const std::uint64_t fileSize = std::uint64_t(file.size());
    for (const std::uint32_t id : *tileIds) {
        const auto type = types->find(id);
        const auto place = locations->find(id);
        if (type == types->end() || type->second != "hvc1" || place == locations->end() ||
            place->second.method != 0 || place->second.extents.empty()) {
            return std::nullopt;
        }
        Tile tile;
        std::uint64_t total = 0;
        for (const Extent &extent : place->second.extents) {
            // An empty extent is refused, and the offset is tested first so that the subtraction
            // cannot wrap round.
            if (extent.length == 0 || extent.offset > fileSize || extent.length > fileSize - extent.offset) {
                return std::nullopt;
            }
            total += extent.length;
        }
        if (total > maxTileBytes) {
            return std::nullopt;
        }
        tile.extents = place->second.extents;
        bool configured = false;
        for (const Property &p : (*properties)[id]) {
            const QByteArrayView kind = typeOf(p);
            // Tiles are decoded with transformations ignored, so one with a turn or crop of its
            // own would come out wrong.
            if (kind == "irot" || kind == "imir" || kind == "clap") {
                return std::nullopt;
            }
            if (kind == "hvcC") {
                configured = true;
            } else if (kind == "ispe") {
                const auto extent = extentOf(p);
                if (!extent || extent->first == 0 || extent->second == 0 || extent->first > 65535 ||
                    extent->second > 65535) {
                    return std::nullopt;
                }
                // The first size found sets the one for the grid and each later one has to match,
                // because a tile's place is worked out as its column and row times a single size.
                if (layout.tileWidth == 0) {
                    layout.tileWidth = int(extent->first);
                    layout.tileHeight = int(extent->second);
                } else if (layout.tileWidth != int(extent->first) || layout.tileHeight != int(extent->second)) {
                    return std::nullopt;
                }
            }
            // Kept with the tile because both decoders use them: hvcC and colr are read by
            // StreamDecoder, and singleImageHead writes the whole list into its file.
            tile.properties.push_back(p);
        }
        // A single-image file holds at most 255 associations an item.
        if (!configured || tile.properties.size() > 255) {
            return std::nullopt;
        }
        layout.tiles.push_back(std::move(tile));
    }
    // The tiles have to cover the picture, and the last column and row have to start inside it.
    // For 4032 pixels and 8 columns of 512, 4096 is enough and 3584 lies inside; a ninth column
    // would start at 4096 and leave a negative width to copy.
    if (layout.tileWidth == 0 || std::int64_t(layout.tileWidth) * layout.columns < layout.width ||
        std::int64_t(layout.tileHeight) * layout.rows < layout.height ||
        std::int64_t(layout.tileWidth) * (layout.columns - 1) >= layout.width ||
        std::int64_t(layout.tileHeight) * (layout.rows - 1) >= layout.height) {
        return std::nullopt;
    }
    return layout;
}

// Runs the same work on the helper threads and on this one, and returns a null picture with the
// error set if a tile fails both ways.
QImage decode(const RegularFile &file, const Layout &layout, bool applyTurns, int threads, QString &error)
{
    QImage out(layout.width, layout.height, QImage::Format_RGB32);
    if (out.isNull()) {
        error = QStringLiteral("Out of memory");
        return {};
    }
    // Each tile writes only its own part of the picture.
    uchar *const bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    // Each fetch hands out a different index, so no tile is done twice, and a thread with quick
    // tiles simply takes more of them.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex errorLock;
    auto work = [&] {
        // One for each thread, made once and kept for all the tiles that thread takes.
        StreamDecoder decoder;
        // After a failure no thread takes a new tile; those already under way are finished.
        for (std::size_t i = next++; i < layout.tiles.size() && !failed; i = next++) {
            QString tileError;
            if (!decoder.decode(file, layout, i, bits, stride, tileError)) {
                // False with no error means that the tile is not covered here, so libheif gets it;
                // an error that has been set is final.
                if (tileError.isEmpty()) {
                    tileError = decodeTile(file, layout, i, bits, stride);
                }
            }
            if (!tileError.isEmpty()) {
                std::lock_guard lock(errorLock);
                // Several threads can fail at about the same time; the exchange lets only the
                // first one write its error.
                if (!failed.exchange(true)) {
                    error = tileError;
                }
            }
        }
    };
    {
        // This thread works too, so it is taken off the number: 8 threads and 48 tiles make 7
        // helpers, and a single tile makes none.
        const int helpers = std::min<int>(threads, int(layout.tiles.size())) - 1;
        std::vector<std::jthread> pool;
        for (int i = 0; i < helpers; ++i) {
            try {
                pool.emplace_back(work);
            } catch (const std::system_error &) {
                break; // this thread does the rest
            }
        }
        work();
    } // the helpers join here
    // The flag, the error and the pixels are read only after the helpers have joined, when nothing
    // writes to them any more.
    if (failed) {
        return {};
    }
    return applyTurns ? turned(std::move(out), layout.turns) : out;
}

} // namespace imagedecoding::heif::grid
