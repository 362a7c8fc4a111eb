/*
 * Finds the date a photo or video was taken, telling the format from its first bytes.
 * ReadTakenDate sends JPEG, Photoshop and TIFF-based raw files to the shared tiffparts finders,
 * and PNG, WebP and ISO base media files to chunk and box walkers; each path ends in TIFF
 * structures read by TiffDate or Cr3Date, or in a movie header read by MovieDate. ShotDate picks
 * the best date tag, and a Found carries the date, whether it is UTC and whether the writer knew
 * no date. Reads share one budgeted BlockReader, and a read error discards the result.
 */
#include "changes/MediaDates.h"

#include <cstring>

#include "base/TimeConvert.h"
#include "changes/TiffParts.h"

namespace stampra {
using namespace tiffparts;
namespace {

constexpr uint16_t kTagDateTimeOriginal = 0x9003;
constexpr uint16_t kTagDateTimeDigitized = 0x9004;
constexpr uint16_t kTagOffsetTimeOriginal = 0x9011;
constexpr uint16_t kTagSubSecOriginal = 0x9291;
constexpr uint16_t kTagSubSecDigitized = 0x9292;
constexpr uint16_t kTagSubIfds = 0x014A;
// Caps that only a crafted file reaches; the read budget bounds the rest.
constexpr uint32_t kMaxSubIfds = 4;
constexpr int kMaxBoxes = 1024;   // boxes looked at in one parent
constexpr int kMaxChunks = 4096;  // PNG and RIFF chunks
constexpr uint32_t kMaxItems = 4096;
constexpr uint64_t kTicksPerSecond = 10000000;

struct Found {
    bool have = false;
    bool utc = false;
    bool unknown = false;  // the writer said it knew no date
    SYSTEMTIME date{};
};

// A date tag and the milliseconds of its sub-second tag, which may sit in another structure.
bool DateTag(TiffReader& t, uint64_t dir, uint16_t tag, TiffReader* subT, uint64_t subDir, uint16_t subTag, SYSTEMTIME& date) {
    IfdEntry e;
    char text[20];
    size_t length = 0;
    // The sub-second tag may be looked up through another reader and directory, or not at all when
    // subT is null; its failure keeps the date.
    if (!t.findTag(dir, tag, e) || !t.asciiPrefix(e, text, sizeof text, length) || !ParseExifDateTime(text, length, date))
        return false;
    uint16_t ms = 0;
    if (subT != nullptr && subT->findTag(subDir, subTag, e) && subT->asciiPrefix(e, text, 3, length) &&
        SubSecMilliseconds(text, length, ms))
        date.wMilliseconds = ms;
    return true;
}

bool TwoDigits(const char* p, int& v) {
    if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9') return false;
    v = (p[0] - '0') * 10 + (p[1] - '0');
    return true;
}

// "+HH:MM" or "-HH:MM" east of UTC, into the UTC date. false leaves date as it was.
bool ToUtc(TiffReader& t, uint64_t exifDir, SYSTEMTIME& date) {
    IfdEntry e;
    char text[8];
    size_t length = 0;
    int hours = 0, minutes = 0;
    // Only exactly "+HH:MM" or "-HH:MM" with hours up to 14 is taken; anything else keeps the date
    // local.
    if (!t.findTag(exifDir, kTagOffsetTimeOriginal, e) || !t.asciiPrefix(e, text, sizeof text, length) || length != 6 ||
        (text[0] != '+' && text[0] != '-') || text[3] != ':' || !TwoDigits(text + 1, hours) ||
        !TwoDigits(text + 4, minutes) || hours > 14 || minutes > 59)
        return false;
    // Example: "+02:00" gives 2 * 3600 * 10^7 = 72,000,000,000 ticks; 14:00 at +02:00 is 12:00
    // UTC, so east of UTC the shift is subtracted.
    const uint64_t shift = (uint64_t(hours) * 60 + uint64_t(minutes)) * 60 * kTicksPerSecond;
    FILETIME ft;
    if (!SystemTimeToFileTime(date, ft)) return false;
    if (text[0] == '+') {
        // A shift before the start of file time fails rather than wrapping.
        if (ft.value < shift) return false;
        ft.value -= shift;
    } else {
        ft.value += shift;
    }
    SYSTEMTIME utc;
    if (!FileTimeToSystemTime(ft, utc)) return false;
    date = utc;
    return true;
}

// DateTimeOriginal, else DateTimeDigitized (both in the Exif directory), else DateTime (IFD0).
Found ShotDate(TiffReader* ifd0T, uint64_t ifd0, TiffReader* exifT, uint64_t exifDir) {
    Found f;
    if (exifT != nullptr) {
        if (DateTag(*exifT, exifDir, kTagDateTimeOriginal, exifT, exifDir, kTagSubSecOriginal, f.date)) {
            f.have = true;
            // Only the original date has an offset tag; the digitized and IFD0 dates stay local.
            f.utc = ToUtc(*exifT, exifDir, f.date);
            return f;
        }
        if (DateTag(*exifT, exifDir, kTagDateTimeDigitized, exifT, exifDir, kTagSubSecDigitized, f.date)) {
            f.have = true;
            return f;
        }
    }
    // The IFD0 date takes its sub-seconds from the Exif directory when there is one.
    if (ifd0T != nullptr) f.have = DateTag(*ifd0T, ifd0, 0x0132, exifT, exifDir, 0x9290, f.date);
    return f;
}

// The Exif directory: pointed to from IFD0, or from one of its SubIFDs as some raw formats do.
bool FindExifDir(TiffReader& t, uint64_t ifd0, uint32_t& exifDir) {
    IfdEntry e;
    if (t.findTag(ifd0, 0x8769, e) && t.pointer(e, exifDir)) return true;
    // SubIFDs must be 32-bit offsets (types 4 and 13); at most kMaxSubIfds are tried, in order.
    if (!t.findTag(ifd0, kTagSubIfds, e) || (e.type != 4 && e.type != 13) || e.count == 0) return false;
    for (uint32_t i = 0; i < e.count && i < kMaxSubIfds; ++i) {
        uint32_t sub = 0;
        // One offset sits in the entry itself; several sit in an array the entry points to, read
        // as a one-count entry and indexed by 4 * i, so the third SubIFD's offset is at array + 8.
        if (e.count == 1) {
            if (!t.pointer(e, sub)) return false;
        } else {
            uint32_t array = 0;
            IfdEntry asLong = e;
            asLong.count = 1;
            if (!t.pointer(asLong, array) || !t.readU32(uint64_t{array} + 4 * i, sub)) return false;
        }
        IfdEntry p;
        if (t.findTag(sub, 0x8769, p) && t.pointer(p, exifDir)) return true;
    }
    return false;
}

// No IFD0 offset means no date; without an Exif directory only IFD0's own date is tried.
Found TiffDate(BlockReader& in, const TiffWindow& w) {
    TiffReader t(in, w);
    uint32_t ifd0 = 0, exifDir = 0;
    if (!t.readU32(4, ifd0)) return {};
    const bool haveExif = FindExifDir(t, ifd0, exifDir);
    return ShotDate(&t, ifd0, haveExif ? &t : nullptr, exifDir);
}

// --- PNG and RIFF/WebP chunks ---

Found PngDate(BlockReader& in) {
    // Chunks follow the 8-byte signature: a big-endian length, a type, the data and a 4-byte CRC,
    // 12 + length bytes in all; the eXIf chunk holds a bare TIFF structure, and IEND ends the
    // walk.
    uint64_t pos = 8;
    for (int i = 0; i < kMaxChunks; ++i) {
        uint8_t h[8];
        if (in.size() - pos < 12 || !in.read(pos, h, 8)) return {};
        const uint64_t length = Get32(h, true);
        if (length > in.size() - pos - 12) return {};
        TiffWindow w;
        if (std::memcmp(h + 4, "eXIf", 4) == 0) return FindTiff(in, pos + 8, pos + 8 + length, w) ? TiffDate(in, w) : Found{};
        if (std::memcmp(h + 4, "IEND", 4) == 0) return {};
        pos += 12 + length;
    }
    return {};
}

Found WebpDate(BlockReader& in) {
    // Chunks follow the 12-byte RIFF header: a type, a little-endian length and the data padded to
    // even length. Example: a 5-byte chunk at 12 puts the next at 12 + 8 + 5 + 1 = 26.
    uint64_t pos = 12;
    for (int i = 0; i < kMaxChunks; ++i) {
        uint8_t h[8];
        if (in.size() - pos < 8 || !in.read(pos, h, 8)) return {};
        const uint64_t length = Get32(h + 4, false);
        if (length > in.size() - pos - 8) return {};
        TiffWindow w;
        if (std::memcmp(h, "EXIF", 4) == 0) return FindTiff(in, pos + 8, pos + 8 + length, w) ? TiffDate(in, w) : Found{};
        pos += 8 + length + (length & 1);
        // The pad may run past the end; stopping here keeps size() - pos from wrapping on the next
        // turn.
        if (pos > in.size()) return {};
    }
    return {};
}

// --- ISO base media: HEIF/AVIF, CR3, MP4/MOV/M4V/3GP ---

struct Box {
    uint64_t data = 0, end = 0;  // payload [data, end)
    char type[4]{};
};

// The box at pos, which must end by limit. Size 0 runs to limit; size 1 is 64-bit.
bool ReadBox(BlockReader& in, uint64_t pos, uint64_t limit, Box& b) {
    uint8_t h[16];
    if (pos > limit || limit - pos < 8 || !in.read(pos, h, 8)) return false;
    uint64_t size = Get32(h, true), header = 8;
    if (size == 1) {
        if (limit - pos < 16 || !in.read(pos + 8, h + 8, 8)) return false;
        size = uint64_t{Get32(h + 8, true)} << 32 | Get32(h + 12, true);
        header = 16;
    } else if (size == 0) {
        size = limit - pos;
    }
    // The size counts the header: at pos 100 a size of 24 gives payload [108, 124).
    if (size < header || size > limit - pos) return false;
    b.data = pos + header;
    b.end = pos + size;
    std::memcpy(b.type, h + 4, 4);
    return true;
}

// Walks sibling boxes in [from, end) until the given type; an unreadable box ends the search,
// since the next one's position comes from it.
bool FindChild(BlockReader& in, uint64_t from, uint64_t end, const char* type, Box& out) {
    uint64_t pos = from;
    for (int i = 0; i < kMaxBoxes && pos < end; ++i) {
        if (!ReadBox(in, pos, end, out)) return false;
        if (std::memcmp(out.type, type, 4) == 0) return true;
        pos = out.end;
    }
    return false;
}

// Big-endian fields read in order, each within the box.
class Fields {
public:
    Fields(BlockReader& in, uint64_t pos, uint64_t end) : in_(in), pos_(pos), end_(end) {}
    bool get(unsigned size, uint64_t& v) {
        uint8_t b[8];
        v = 0;
        // Widths come from the file, so only 0, 1, 2, 4 and 8 are taken; width 0 reads nothing and
        // yields 0.
        if (size != 0 && size != 1 && size != 2 && size != 4 && size != 8) return false;
        if (pos_ > end_ || size > end_ - pos_ || !in_.read(pos_, b, size)) return false;
        for (unsigned i = 0; i < size; ++i) v = v << 8 | b[i];
        pos_ += size;
        return true;
    }
    bool skip(uint64_t n) {
        if (pos_ > end_ || n > end_ - pos_) return false;
        pos_ += n;
        return true;
    }
    uint64_t pos() const { return pos_; }

private:
    BlockReader& in_;
    uint64_t pos_, end_;
};

// The ID of the item of type "Exif" in iinf.
bool ExifItemId(BlockReader& in, const Box& iinf, uint32_t& id) {
    Fields f(in, iinf.data, iinf.end);
    uint64_t version = 0, count = 0;
    // iinf is a full box: version, 3 flag bytes, then a count of 16 bits in version 0 and 32
    // otherwise.
    if (!f.get(1, version) || !f.skip(3) || !f.get(version == 0 ? 2 : 4, count)) return false;
    uint64_t pos = f.pos();
    for (uint64_t i = 0; i < count && i < kMaxItems; ++i) {
        Box infe;
        if (!ReadBox(in, pos, iinf.end, infe)) return false;
        pos = infe.end;
        if (std::memcmp(infe.type, "infe", 4) != 0) continue;
        Fields e(in, infe.data, infe.end);
        uint64_t v = 0, item = 0;
        uint8_t type[4];
        // An infe before version 2 has no item type and is skipped; from version 2 the ID is 16
        // bits (32 from version 3), then a 2-byte protection index and the type. A damaged entry
        // is skipped, pos being past it already.
        if (!e.get(1, v) || v < 2 || !e.skip(3) || !e.get(v == 2 ? 2 : 4, item) || !e.skip(2) ||
            e.pos() + 4 > infe.end || !in.read(e.pos(), type, 4))
            continue;
        if (std::memcmp(type, "Exif", 4) == 0) {
            id = static_cast<uint32_t>(item);
            return true;
        }
    }
    return false;
}

// Where the item lies in the file (its first extent), from iloc.
bool ItemExtent(BlockReader& in, const Box& iloc, uint32_t id, uint64_t& offset, uint64_t& length) {
    Fields f(in, iloc.data, iloc.end);
    uint64_t version = 0, sizes = 0, sizes2 = 0, count = 0;
    if (!f.get(1, version) || version > 2 || !f.skip(3) || !f.get(1, sizes) || !f.get(1, sizes2) ||
        !f.get(version < 2 ? 2 : 4, count))
        return false;
    // Example: sizes 0x44 gives 4-byte offsets and lengths, sizes2 0x40 a 4-byte base and no
    // index; version 0 has no index whatever the nibble.
    const unsigned offsetSize = unsigned(sizes >> 4), lengthSize = unsigned(sizes & 15);
    const unsigned baseSize = unsigned(sizes2 >> 4), indexSize = version == 0 ? 0 : unsigned(sizes2 & 15);
    // Fields of size 0 take no bytes, so the box's length alone does not bound the walk: one
    // cap counts the extents of all items.
    uint32_t steps = 0;
    for (uint64_t i = 0; i < count && i < kMaxItems; ++i) {
        uint64_t item = 0, method = 0, base = 0, extents = 0;
        if (!f.get(version < 2 ? 2 : 4, item)) return false;
        if (version != 0 && !f.get(2, method)) return false;
        if (!f.skip(2) || !f.get(baseSize, base) || !f.get(2, extents)) return false;
        for (uint64_t x = 0; x < extents; ++x) {
            if (++steps > kMaxItems) return false;
            uint64_t index = 0, off = 0, len = 0;
            if (!f.get(indexSize, index) || !f.get(offsetSize, off) || !f.get(lengthSize, len)) return false;
            // Every extent is read to keep the position right; only the first extent of the wanted
            // item counts.
            if (item != id || x != 0) continue;
            if ((method & 15) != 0 || off > UINT64_MAX - base) return false;  // only data in the file itself
            offset = base + off;
            if (offset > in.size()) return false;
            length = len == 0 ? in.size() - offset : len;
            return length <= in.size() - offset;
        }
        if (item == id) return false;
    }
    return false;
}

// HEIF/AVIF: the Exif item, a 4-byte offset to its TIFF header, then the TIFF structure.
Found HeifDate(BlockReader& in, const Box& meta) {
    Box iinf, iloc;
    uint32_t id = 0;
    uint64_t offset = 0, length = 0;
    // meta is a full box, so its children start 4 bytes in; IsoDate checks those bytes exist.
    if (!FindChild(in, meta.data + 4, meta.end, "iinf", iinf) || !ExifItemId(in, iinf, id) ||
        !FindChild(in, meta.data + 4, meta.end, "iloc", iloc) || !ItemExtent(in, iloc, id, offset, length) || length < 4)
        return {};
    uint8_t b[4];
    if (!in.read(offset, b, 4)) return {};
    const uint64_t skip = Get32(b, true);
    // Example: a 100-byte item at 5000 whose first 4 bytes hold 6 is searched over [5010, 5100).
    if (skip > length - 4) return {};
    TiffWindow w;
    return FindTiff(in, offset + 4 + skip, offset + length, w) ? TiffDate(in, w) : Found{};
}

// CR3: IFD0 in CMT1 and the Exif directory in CMT2, each a TIFF structure of its own.
Found Cr3Date(BlockReader& in, const Box& moov) {
    static constexpr uint8_t kCanon[16] = {0x85, 0xC0, 0xB6, 0x87, 0x82, 0x0F, 0x11, 0xE0,
                                           0x81, 0x11, 0xF4, 0xCE, 0x46, 0x2B, 0x6A, 0x48};
    // Looks through moov for the uuid box whose 16-byte ID equals kCanon; its CMT1 and CMT2
    // children are whole TIFF structures without the Exif signature.
    uint64_t pos = moov.data;
    Box uuid;
    for (int i = 0; i < kMaxBoxes; ++i) {
        uint8_t id[16];
        if (!FindChild(in, pos, moov.end, "uuid", uuid)) return {};
        if (uuid.end - uuid.data >= 16 && in.read(uuid.data, id, 16) && std::memcmp(id, kCanon, 16) == 0) break;
        pos = uuid.end;
    }
    Box cmt1, cmt2;
    TiffWindow w1, w2;
    const bool have1 = FindChild(in, uuid.data + 16, uuid.end, "CMT1", cmt1) && FindTiff(in, cmt1.data, cmt1.end, w1, false);
    const bool have2 = FindChild(in, uuid.data + 16, uuid.end, "CMT2", cmt2) && FindTiff(in, cmt2.data, cmt2.end, w2, false);
    TiffReader t1(in, w1), t2(in, w2);
    uint32_t ifd0 = 0, exifDir = 0;
    const bool ok1 = have1 && t1.readU32(4, ifd0);
    const bool ok2 = have2 && t2.readU32(4, exifDir);
    // CMT2's first directory stands in as the Exif directory; a part not found passes null, so its
    // reader is never used.
    return ShotDate(ok1 ? &t1 : nullptr, ifd0, ok2 ? &t2 : nullptr, exifDir);
}

// mvhd: UTC seconds since 1904-01-01; zero means the writer did not know.
Found MovieDate(BlockReader& in, const Box& moov) {
    Box mvhd;
    if (!FindChild(in, moov.data, moov.end, "mvhd", mvhd)) return {};
    Fields f(in, mvhd.data, mvhd.end);
    uint64_t version = 0, seconds = 0;
    // A full box: after version and flags, the creation time takes 64 bits in version 1 and 32
    // otherwise.
    if (!f.get(1, version) || !f.skip(3) || !f.get(version == 1 ? 8 : 4, seconds)) return {};
    if (seconds == 0) {
        Found none;
        none.unknown = true;
        return none;
    }
    FILETIME epoch;
    // The limit keeps epoch plus seconds times ticks within kMaxFileTimeValue, so the sum cannot
    // overflow. Example: 86400 seconds gives one day after the epoch, 1904-01-02 00:00 UTC.
    if (!SystemTimeToFileTime(SYSTEMTIME{1904, 1, 5, 1, 0, 0, 0, 0}, epoch) ||
        seconds > (kMaxFileTimeValue - epoch.value) / kTicksPerSecond)
        return {};
    Found found;
    found.utc = true;
    found.have = FileTimeToSystemTime(FILETIME{epoch.value + seconds * kTicksPerSecond}, found.date);
    return found;
}

// The type is bytes 4 to 7 of the first box, after its 4-byte size.
bool IsoTopLevel(const uint8_t* type) {
    static const char* const kTypes[] = {"ftyp", "moov", "wide", "free", "skip", "mdat", "pnot"};
    for (const char* t : kTypes)
        if (std::memcmp(type, t, 4) == 0) return true;
    return false;
}

// Scans top-level boxes for the first meta and the first moov, stopping when both are found or a
// box cannot be read.
Found IsoDate(BlockReader& in) {
    Box box, meta, moov;
    bool haveMeta = false, haveMoov = false;
    uint64_t pos = 0;
    for (int i = 0; i < kMaxBoxes && pos < in.size() && !(haveMeta && haveMoov); ++i) {
        if (!ReadBox(in, pos, in.size(), box)) break;
        if (!haveMeta && std::memcmp(box.type, "meta", 4) == 0) meta = box, haveMeta = true;
        if (!haveMoov && std::memcmp(box.type, "moov", 4) == 0) moov = box, haveMoov = true;
        pos = box.end;
    }
    // The photo's own metadata first; a movie header is all that a video, or a raw file
    // without Exif dates, has.
    if (haveMoov) {
        // A moov without the matching uuid box gives no date here, so videos fall through to
        // MovieDate.
        if (Found f = Cr3Date(in, moov); f.have) return f;
    }
    if (haveMeta && meta.end - meta.data >= 4) {
        if (Found f = HeifDate(in, meta); f.have) return f;
    }
    return haveMoov ? MovieDate(in, moov) : Found{};
}

}  // namespace

// The tests run in order: JPEG, Photoshop, any TIFF header with raw magics allowed, PNG, WebP, ISO
// boxes. media says the bytes were one of these kinds even when no date was found;
// kTakenReadBudget bounds what the reader fetches.
TakenResult ReadTakenDate(ByteSource& source) {
    TakenResult result;
    BlockReader in(source, kTakenReadBudget);
    uint8_t head[12]{};
    const size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof head, in.size()));
    Found found;
    TiffWindow w;
    if (n == 0 || !in.read(0, head, n)) {
    } else if (n >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
        result.media = true;
        if (FindInJpeg(in, w)) found = TiffDate(in, w);
    } else if (n == 12 && std::memcmp(head, "8BPS\0\1", 6) == 0) {
        result.media = true;
        if (FindInPhotoshop(in, w)) found = TiffDate(in, w);
    } else if (FindTiff(in, 0, in.size(), w, false, true)) {
        result.media = true;
        found = TiffDate(in, w);
    } else if (n >= 8 && std::memcmp(head, "\x89PNG\r\n\x1A\n", 8) == 0) {
        result.media = true;
        found = PngDate(in);
    } else if (n == 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0) {
        result.media = true;
        found = WebpDate(in);
    } else if (n >= 8 && IsoTopLevel(head + 4)) {
        result.media = true;
        found = IsoDate(in);
    }
    // A video whose header says it knows no date is not damaged: it is passed over like a
    // file that is no media.
    if (found.unknown) result.media = false;
    if (found.have) {
        result.date = found.date;
        result.utc = found.utc;
    }
    // A read error anywhere, even after a date was found, clears the date, the UTC flag and media.
    result.readFailed = in.failed();
    if (result.readFailed) {
        result.media = false;
        result.utc = false;
        result.date = SYSTEMTIME{};
    }
    result.bytesRead = in.bytesRead();
    return result;
}

}  // namespace stampra
