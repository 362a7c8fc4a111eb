// Builds small photo and video files in memory: Exif dates in TIFF structures, and the
// containers that cameras and phones put them in (JPEG, TIFF and raw, ISO base media for HEIC,
// AVIF, CR3 and videos, PNG, WebP). MediaSamples() is one file of each kind with what a
// reference reader shows of it and the date taken it holds.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Types.h"
#include "changes/ExifFixtures.h"

namespace stampra::test::exif {

// The date tags of a shot; absent ones are not written.
struct Dates {
    std::optional<std::string> original{}, originalSub{};    // 0x9003, 0x9291 (Exif directory)
    std::optional<std::string> digitized{}, digitizedSub{};  // 0x9004, 0x9292 (Exif directory)
    std::optional<std::string> dateTime{}, dateTimeSub{};    // 0x0132 (IFD0), 0x9290 (Exif directory)
    std::optional<std::string> offsetOriginal{};          // 0x9011 (Exif directory), "+02:00"
};

inline std::vector<Tag> ExifDirTags(const Dates& d) {
    std::vector<Tag> tags;
    auto add = [&](uint16_t tag, const std::optional<std::string>& v) {
        if (v) tags.push_back(Ascii(tag, *v));
    };
    add(0x9003, d.original);
    add(0x9004, d.digitized);
    add(0x9011, d.offsetOriginal);
    add(0x9290, d.dateTimeSub);
    add(0x9291, d.originalSub);
    add(0x9292, d.digitizedSub);
    return tags;
}

// IFD0 with the maker and DateTime, the other tags in the Exif directory (reached from IFD0, or
// from a SubIFD when exifInSub). Chain .magic() or .afterHeader() for raw headers.
inline TiffBuilder ShotTiff(const Dates& d, bool bigEndian = false, bool exifInSub = false) {
    TiffBuilder t(bigEndian);
    t.ifd0(Ascii(0x010F, "Camera maker"));
    if (d.dateTime) t.ifd0(DateTime(*d.dateTime));
    if (exifInSub) t.exifInSub().sub(Tag{0x00FE, 4, 1, t.U32(0)});  // the SubIFD of a full image
    for (Tag& tag : ExifDirTags(d)) t.exif(std::move(tag));
    t.exifPointer();
    return t;
}

// The first IFD is the Exif directory itself, as in CR3's CMT2 box.
inline Bytes ExifOnlyTiff(const Dates& d, bool bigEndian = false) {
    TiffBuilder t(bigEndian);
    for (Tag& tag : ExifDirTags(d)) t.ifd0(std::move(tag));
    return t.build();
}

// --- ISO base media (HEIC, AVIF, CR3, MP4, MOV) ---

inline Bytes Be16(uint16_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }
inline Bytes Be64(uint64_t v) { return Cat({Be32(uint32_t(v >> 32)), Be32(uint32_t(v))}); }
inline Bytes BeN(uint64_t v, int size) { return size == 8 ? Be64(v) : size == 4 ? Be32(uint32_t(v)) : size == 2 ? Be16(uint16_t(v)) : Bytes{}; }

inline Bytes Box(const std::string& type, const Bytes& payload) {
    return Cat({Be32(static_cast<uint32_t>(8 + payload.size())), Text(type), payload});
}
// The 64-bit form: size 1, then the size after the type.
inline Bytes LargeBox(const std::string& type, const Bytes& payload) {
    return Cat({Be32(1), Text(type), Be64(16 + payload.size()), payload});
}
inline Bytes FullBox(const std::string& type, uint8_t version, uint32_t flags, const Bytes& payload) {
    return Box(type, Cat({{version, uint8_t(flags >> 16), uint8_t(flags >> 8), uint8_t(flags)}, payload}));
}
inline Bytes Ftyp(const std::string& major, const std::vector<std::string>& compatible) {
    Bytes p = Cat({Text(major), Be32(0)});
    for (const std::string& c : compatible) p = Cat({p, Text(c)});
    return Box("ftyp", p);
}

struct HeifOptions {
    std::string brand = "heic";  // "avif": the image item is av01 instead of hvc1
    uint8_t ilocVersion = 0;     // 2: 32-bit item IDs (and infe 3, iinf 1, pitm 1, iref 1)
    uint8_t offsetSize = 4, lengthSize = 4, baseOffsetSize = 0;  // 0, 4 or 8
    bool largeMdat = false;
    Bytes exifHeader = Text(std::string("Exif\0\0", 6));  // between the 4-byte offset and the TIFF
};

// ftyp, meta (hdlr, pitm, iinf, iref, iloc), mdat holding the image and the Exif item.
inline Bytes HeifFile(const Bytes& tiff, const HeifOptions& o = {}) {
    const bool wide = o.ilocVersion == 2;
    const Bytes image(32, 0x5A);
    const Bytes exifItem = Cat({Be32(static_cast<uint32_t>(o.exifHeader.size())), o.exifHeader, tiff});
    const Bytes ftyp = Ftyp(o.brand, {"mif1", o.brand});
    auto id = [&](uint32_t v) { return wide ? Be32(v) : Be16(uint16_t(v)); };
    auto meta = [&](uint64_t dataAt) {
        auto infe = [&](uint32_t item, const std::string& type) {
            return FullBox("infe", wide ? 3 : 2, 0, Cat({id(item), Be16(0), Text(type), {0}}));
        };
        const Bytes iinf = FullBox("iinf", wide ? 1 : 0, 0,
                                   Cat({wide ? Be32(2) : Be16(2), infe(1, o.brand == "avif" ? "av01" : "hvc1"), infe(2, "Exif")}));
        const Bytes iref = FullBox("iref", wide ? 1 : 0, 0, Box("cdsc", Cat({id(2), Be16(1), id(1)})));
        const uint64_t base = o.baseOffsetSize != 0 ? dataAt : 0;
        auto item = [&](uint32_t item, uint64_t at, size_t length) {
            return Cat({id(item), o.ilocVersion == 0 ? Bytes{} : Be16(0),  // construction method 0: in the file
                        Be16(0), BeN(base, o.baseOffsetSize), Be16(1), BeN(at - base, o.offsetSize), BeN(length, o.lengthSize)});
        };
        const Bytes iloc = FullBox("iloc", o.ilocVersion, 0,
                                   Cat({{uint8_t(o.offsetSize << 4 | o.lengthSize), uint8_t(o.baseOffsetSize << 4)},
                                        wide ? Be32(2) : Be16(2), item(1, dataAt, image.size()),
                                        item(2, dataAt + image.size(), exifItem.size())}));
        const Bytes hdlr = FullBox("hdlr", 0, 0, Cat({Be32(0), Text("pict"), Bytes(12, 0), {0}}));
        return FullBox("meta", 0, 0, Cat({hdlr, FullBox("pitm", wide ? 1 : 0, 0, id(1)), iinf, iref, iloc}));
    };
    const uint64_t dataAt = ftyp.size() + meta(0).size() + (o.largeMdat ? 16 : 8);
    const Bytes mdat = Cat({image, exifItem});
    return Cat({ftyp, meta(dataAt), o.largeMdat ? LargeBox("mdat", mdat) : Box("mdat", mdat)});
}

// mvhd: times in seconds since 1904-01-01 UTC; version 1 has 64-bit times and duration.
inline Bytes Mvhd(uint64_t created, uint8_t version = 0) {
    const Bytes times = version == 1 ? Cat({Be64(created), Be64(created), Be32(1000), Be64(5000)})
                                     : Cat({Be32(uint32_t(created)), Be32(uint32_t(created)), Be32(1000), Be32(5000)});
    Bytes matrix = Cat({Be32(0x10000), Be32(0), Be32(0), Be32(0), Be32(0x10000), Be32(0), Be32(0), Be32(0), Be32(0x40000000)});
    return FullBox("mvhd", version, 0, Cat({times, Be32(0x10000), Be16(0x100), Bytes(10, 0), matrix, Bytes(24, 0), Be32(2)}));
}

struct MovieOptions {
    std::optional<std::string> major = "isom";  // no ftyp box at all when empty, as in old QuickTime files
    std::vector<std::string> compatible{"isom", "mp42"};
    uint8_t mvhdVersion = 0;
    bool moovLast = false;  // cameras write the media data first
};

inline Bytes MovieFile(uint64_t created, const MovieOptions& o = {}) {
    const Bytes ftyp = o.major ? Ftyp(*o.major, o.compatible) : Box("wide", {});
    const Bytes moov = Box("moov", Mvhd(created, o.mvhdVersion));
    const Bytes mdat = Box("mdat", Bytes(256, 0x11));
    return o.moovLast ? Cat({ftyp, mdat, moov}) : Cat({ftyp, moov, mdat});
}

// Canon CR3: the Canon uuid box in moov holds IFD0 (CMT1) and the Exif directory (CMT2) as
// TIFF structures of their own.
inline Bytes Cr3File(const Bytes& cmt1, const Bytes& cmt2, uint64_t movieCreated) {
    const Bytes canon{0x85, 0xC0, 0xB6, 0x87, 0x82, 0x0F, 0x11, 0xE0, 0x81, 0x11, 0xF4, 0xCE, 0x46, 0x2B, 0x6A, 0x48};
    const Bytes uuid = Box("uuid", Cat({canon, Box("CNCV", Text("CanonCR3_001/00.09.00/00.00.00")),
                                        Box("CMT1", cmt1), Box("CMT2", cmt2)}));
    return Cat({Ftyp("crx ", {"crx ", "isom"}), Box("moov", Cat({uuid, Mvhd(movieCreated)})), Box("mdat", Bytes(64, 0x33))});
}

// --- PNG and WebP ---

inline uint32_t Crc32(const Bytes& b) {
    uint32_t c = 0xFFFFFFFF;
    for (uint8_t byte : b) {
        c ^= byte;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320 & (0 - (c & 1)));
    }
    return ~c;
}
inline Bytes PngChunk(const std::string& type, const Bytes& data) {
    const Bytes typed = Cat({Text(type), data});
    return Cat({Be32(static_cast<uint32_t>(data.size())), typed, Be32(Crc32(typed))});
}

// A 1x1 RGB image whose eXIf chunk (the TIFF structure itself) comes before or after IDAT.
inline Bytes PngFile(const Bytes& exifChunk, bool afterIdat = false) {
    // One black pixel as a stored zlib block: filter byte and three samples, then its Adler-32.
    const Bytes idat{0x78, 0x01, 0x01, 0x04, 0x00, 0xFB, 0xFF, 0, 0, 0, 0, 0x00, 0x04, 0x00, 0x01};
    const Bytes exif = PngChunk("eXIf", exifChunk);
    return Cat({{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'},
                PngChunk("IHDR", Cat({Be32(1), Be32(1), {8, 2, 0, 0, 0}})), afterIdat ? Bytes{} : exif,
                PngChunk("IDAT", idat), afterIdat ? exif : Bytes{}, PngChunk("IEND", {})});
}

inline Bytes Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
inline Bytes RiffChunk(const std::string& fourcc, const Bytes& data) {
    Bytes out = Cat({Text(fourcc), Le32(static_cast<uint32_t>(data.size())), data});
    if (data.size() % 2 != 0) out.push_back(0);
    return out;
}

// RIFF/WEBP: VP8X saying there is Exif, a 1x1 lossless image, then the EXIF chunk.
inline Bytes WebpFile(const Bytes& exifChunk) {
    const Bytes vp8x = RiffChunk("VP8X", {0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const Bytes vp8l = RiffChunk("VP8L", {0x2F, 0, 0, 0, 0x10, 0x07, 0x10, 0x11, 0x11, 0x88, 0x88, 0xFE, 0x07});
    const Bytes body = Cat({Text("WEBP"), vp8x, vp8l, RiffChunk("EXIF", exifChunk)});
    return Cat({Text("RIFF"), Le32(static_cast<uint32_t>(body.size())), body});
}

// --- one file of each kind ---

// The date taken: local wall-clock time, or UTC (videos, and photos with OffsetTimeOriginal).
struct Taken {
    SYSTEMTIME date{};  // all zero: no date
    bool utc = false;
};

enum class Container { Jpeg, Tiff, IsoMedia, PngWebp };

struct Sample {
    std::string name;       // also the file name, with ext
    std::string ext;
    Container container;
    Bytes bytes;
    std::vector<std::string> exiftool;  // "Group:Tag=value" as `exiftool -a -G1 -s -time:all` shows the dates
    Taken taken;
};

inline const char* const kShotDate = "2015:06:01 12:30:45";    // a Monday
inline const char* const kOtherDate = "2001:02:03 04:05:06";   // a Saturday
inline SYSTEMTIME ShotAt(uint16_t hour, uint16_t ms) { return SYSTEMTIME{2015, 6, 1, 1, hour, 30, 45, ms}; }

// What the reference reader shows of these tags, in the group it names the Exif directory.
inline std::vector<std::string> ExifToolLines(const Dates& d, const std::string& ifd0 = "IFD0", const std::string& exif = "ExifIFD") {
    std::vector<std::string> lines;
    auto add = [&](const std::string& group, const char* name, const std::optional<std::string>& v) {
        if (v) lines.push_back(group + ":" + name + "=" + *v);
    };
    add(ifd0, "ModifyDate", d.dateTime);
    add(exif, "DateTimeOriginal", d.original);
    add(exif, "CreateDate", d.digitized);
    add(exif, "OffsetTimeOriginal", d.offsetOriginal);
    add(exif, "SubSecTime", d.dateTimeSub);
    add(exif, "SubSecTimeOriginal", d.originalSub);
    add(exif, "SubSecTimeDigitized", d.digitizedSub);
    return lines;
}
inline std::vector<std::string> QuickTimeLines(const std::string& date) {
    return {"QuickTime:CreateDate=" + date, "QuickTime:ModifyDate=" + date};
}

inline std::vector<Sample> MediaSamples() {
    using C = Container;
    const Dates all{.original = kShotDate, .originalSub = "250", .digitized = kOtherDate, .digitizedSub = "1", .dateTime = kOtherDate, .dateTimeSub = "2"};
    const Dates digitized{.digitized = kShotDate, .digitizedSub = "5", .dateTime = kOtherDate};
    const Dates dateTime{.dateTime = kShotDate, .dateTimeSub = "25"};
    const Dates offset{.original = kShotDate, .originalSub = "250", .offsetOriginal = "+02:00"};
    const Dates offsetWest{.original = kShotDate, .offsetOriginal = "-05:30"};
    const Dates original{.original = kShotDate, .originalSub = "250"};
    const Dates noDate{};
    const Taken none{};
    auto local = [](SYSTEMTIME st) { return Taken{st, false}; };
    auto utc = [](SYSTEMTIME st) { return Taken{st, true}; };
    auto jpeg = [](const Dates& d, bool big) { return Jpeg({Jfif(), ExifApp1(ShotTiff(d, big).build())}); };
    auto lines = [](const Dates& d) { return ExifToolLines(d); };
    const Bytes exifHeader = Text(std::string("Exif\0\0", 6));
    std::vector<Sample> s{
        {"jpeg-original-le", "jpg", C::Jpeg, jpeg(all, false), lines(all), local(ShotAt(12, 250))},
        {"jpeg-digitized-be", "jpeg", C::Jpeg, jpeg(digitized, true), lines(digitized), local(ShotAt(12, 500))},
        {"jpeg-datetime-le", "jpe", C::Jpeg, jpeg(dateTime, false), lines(dateTime), local(ShotAt(12, 250))},
        {"jpeg-offset-be", "jfif", C::Jpeg, jpeg(offset, true), lines(offset), utc(ShotAt(10, 250))},
        {"jpeg-no-date", "jpg", C::Jpeg, jpeg(noDate, false), {}, none},
        {"tiff-original-le", "tif", C::Tiff, ShotTiff(all, false).build(), lines(all), local(ShotAt(12, 250))},
        {"tiff-digitized-be", "tiff", C::Tiff, ShotTiff(digitized, true).build(), lines(digitized), local(ShotAt(12, 500))},
        {"dng-offset-west-le", "dng", C::Tiff, ShotTiff(offsetWest, false).build(), lines(offsetWest), utc(SYSTEMTIME{2015, 6, 1, 1, 18, 0, 45, 0})},
        {"cr2-original-le", "cr2", C::Tiff, ShotTiff(all, false).afterHeader({'C', 'R', 2, 0, 0, 0, 0, 0}).build(), lines(all), local(ShotAt(12, 250))},
        {"nef-exif-in-subifd-be", "nef", C::Tiff, ShotTiff(all, true, true).build(), lines(all), local(ShotAt(12, 250))},
        {"orf-datetime-le", "orf", C::Tiff, ShotTiff(dateTime, false).magic(0x4F52).build(), lines(dateTime), local(ShotAt(12, 250))},
        {"rw2-original-le", "rw2", C::Tiff, ShotTiff(original, false).magic(0x0055).build(), lines(original), local(ShotAt(12, 250))},
        {"heic-iloc0-be", "heic", C::IsoMedia, HeifFile(ShotTiff(all, true).build()), lines(all), local(ShotAt(12, 250))},
        {"heic-iloc1-offsets8-le", "heic", C::IsoMedia,
         HeifFile(ShotTiff(offset, false).build(), {.ilocVersion = 1, .offsetSize = 8, .lengthSize = 8, .baseOffsetSize = 4}), lines(offset), utc(ShotAt(10, 250))},
        {"avif-iloc2-large-mdat-be", "avif", C::IsoMedia,
         HeifFile(ShotTiff(digitized, true).build(), {.brand = "avif", .ilocVersion = 2, .lengthSize = 8, .baseOffsetSize = 8, .largeMdat = true, .exifHeader = {}}),
         lines(digitized), local(ShotAt(12, 500))},
        {"cr3-le", "cr3", C::IsoMedia,
         Cr3File(ShotTiff(Dates{.dateTime = kOtherDate}).build(), ExifOnlyTiff(Dates{.original = kShotDate, .originalSub = "250"}), 3029529599),
         [] { auto l = ExifToolLines(Dates{.original = kShotDate, .originalSub = "250", .dateTime = kOtherDate});
              for (auto& q : QuickTimeLines("1999:12:31 23:59:59+00:00")) l.push_back(q);
              return l; }(),
         local(ShotAt(12, 250))},
        {"mp4-v0", "mp4", C::IsoMedia, MovieFile(3516006645), QuickTimeLines(kShotDate), utc(ShotAt(12, 0))},
        {"mov-v1-moov-last", "mov", C::IsoMedia, MovieFile(4455061567, {.major = "qt  ", .compatible = {"qt  "}, .mvhdVersion = 1, .moovLast = true}),
         QuickTimeLines("2045:03:04 05:06:07"), utc(SYSTEMTIME{2045, 3, 6, 4, 5, 6, 7, 0})},
        {"mov-without-ftyp", "mov", C::IsoMedia, MovieFile(3516006645, {.major = std::nullopt}), QuickTimeLines(kShotDate), utc(ShotAt(12, 0))},
        {"m4v-v0", "m4v", C::IsoMedia, MovieFile(3516006645, {.major = "M4V ", .compatible = {"M4V ", "M4A ", "mp42", "isom"}}), QuickTimeLines(kShotDate), utc(ShotAt(12, 0))},
        {"3gp-zero-time", "3gp", C::IsoMedia, MovieFile(0, {.major = "3gp4", .compatible = {"isom", "3gp4"}}), QuickTimeLines("0000:00:00 00:00:00"), none},
        {"png-exif-le", "png", C::PngWebp, PngFile(ShotTiff(all, false).build()), lines(all), local(ShotAt(12, 250))},
        {"png-exif-after-idat-be", "png", C::PngWebp, PngFile(ShotTiff(dateTime, true).build(), true), lines(dateTime), local(ShotAt(12, 250))},
        {"webp-exif-le", "webp", C::PngWebp, WebpFile(ShotTiff(offset, false).build()), lines(offset), utc(ShotAt(10, 250))},
        {"webp-exif-header-be", "webp", C::PngWebp, WebpFile(Cat({exifHeader, ShotTiff(digitized, true).build()})), lines(digitized), local(ShotAt(12, 500))},
    };
    return s;
}

}  // namespace stampra::test::exif
