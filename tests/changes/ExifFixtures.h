// Builds small image files in memory: TIFF structures in either byte order, and the JPEG,
// Photoshop and other containers around them.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace stampra::test::exif {

using Bytes = std::vector<uint8_t>;

// Bytes of the string as written, with no terminating NUL.
inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Joins the parts in the order given.
inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct Tag {
    uint16_t tag = 0;
    // Defaults to type 2, the ASCII type that Ascii uses.
    uint16_t type = 2;
    uint32_t count = 0;
    Bytes data;  // count * size of type bytes
};

// ASCII tag with its terminating NUL, as cameras write it.
inline Tag Ascii(uint16_t tag, const std::string& text) {
    Bytes b = Text(text);
    b.push_back(0);
    // The count includes the NUL: "2015:06:01 12:30:45" gives 20.
    return {tag, 2, static_cast<uint32_t>(b.size()), b};
}
inline Tag DateTime(const std::string& text) { return Ascii(0x0132, text); }
inline Tag SubSec(const std::string& text) { return Ascii(0x9290, text); }

class TiffBuilder {
public:
    explicit TiffBuilder(bool bigEndian = false) : big_(bigEndian) {}

    TiffBuilder& ifd0(Tag t) { ifd0_.push_back(std::move(t)); return *this; }
    TiffBuilder& exif(Tag t) { exif_.push_back(std::move(t)); withExif_ = true; return *this; }
    // Makes an Exif directory even with no Exif tags, so IFD0 still gets the Exif pointer; its
    // empty directory takes DirSize(0) = 6 bytes.
    TiffBuilder& exifPointer() { withExif_ = true; return *this; }
    // Raw files: another number after the byte order (ORF 0x4F52, RW2 0x0055), bytes between
    // the header and IFD0 (CR2), and a SubIFD (0x014A) that may hold the Exif pointer.
    TiffBuilder& magic(uint16_t m) { magic_ = m; return *this; }
    TiffBuilder& afterHeader(Bytes b) { afterHeader_ = std::move(b); return *this; }
    TiffBuilder& sub(Tag t) { sub_.push_back(std::move(t)); withSub_ = true; return *this; }
    // Moves the Exif pointer from IFD0 into the SubIFD.
    TiffBuilder& exifInSub() { exifInSub_ = withSub_ = withExif_ = true; return *this; }

    // Lays out header, afterHeader bytes, IFD0, SubIFD, Exif directory and then the data area. For
    // CameraTiff with a SubSec, IFD0 has 3 entries at offset 8 and takes 42 bytes, the Exif
    // directory sits at 50 and takes 18, so data starts at 68.
    Bytes build() const {
        std::vector<Tag> first = ifd0_, second = sub_;
        // 8-byte header: byte order, magic and the offset of IFD0.
        const uint32_t ifd0At = 8 + static_cast<uint32_t>(afterHeader_.size());
        // Counts the pointer tags that are not yet in the lists, since every offset below depends
        // on them.
        const size_t ifd0Entries = first.size() + (withSub_ ? 1 : 0) + (withExif_ && !exifInSub_ ? 1 : 0);
        const uint32_t subAt = ifd0At + DirSize(ifd0Entries);
        const uint32_t exifAt = subAt + (withSub_ ? DirSize(second.size() + (exifInSub_ ? 1 : 0)) : 0);
        // Pointers are added once all offsets are known; the sort then puts them in ascending tag
        // order with the rest.
        if (withExif_) (exifInSub_ ? second : first).push_back(Tag{0x8769, 4, 1, U32(exifAt)});
        if (withSub_) first.push_back(Tag{0x014A, 4, 1, U32(subAt)});
        for (auto* dir : {&first, &second})
            std::sort(dir->begin(), dir->end(), [](const Tag& a, const Tag& b) { return a.tag < b.tag; });
        // Values longer than 4 bytes go after the last directory, in the order the directories are
        // written.
        uint32_t dataAt = exifAt + (withExif_ ? DirSize(exif_.size()) : 0);
        Bytes out = big_ ? Bytes{'M', 'M'} : Bytes{'I', 'I'};
        Append(out, U16(magic_));
        Append(out, U32(ifd0At));
        Append(out, afterHeader_);
        Bytes data;
        // In the CameraTiff example "Camera maker" (13 bytes, padded to 14) lands at 68 and the
        // date (20 bytes) at 82.
        WriteDir(out, first, dataAt, data);
        if (withSub_) WriteDir(out, second, dataAt, data);
        if (withExif_) WriteDir(out, exif_, dataAt, data);
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }

    Bytes U16(uint16_t v) const {
        // Byte order follows big_, for every number written.
        return big_ ? Bytes{uint8_t(v >> 8), uint8_t(v)} : Bytes{uint8_t(v), uint8_t(v >> 8)};
    }
    Bytes U32(uint32_t v) const {
        Bytes hi = U16(uint16_t(v >> 16)), lo = U16(uint16_t(v));
        // Big-endian puts the high half first, little-endian the low half.
        return big_ ? Cat({hi, lo}) : Cat({lo, hi});
    }

private:
    // A count of 2 bytes, 12 bytes per entry and 4 for the next directory's offset: 3 entries give
    // 42.
    static uint32_t DirSize(size_t entries) { return static_cast<uint32_t>(2 + 12 * entries + 4); }
    static void Append(Bytes& out, const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); }

    void WriteDir(Bytes& out, const std::vector<Tag>& tags, uint32_t& dataAt, Bytes& data) const {
        Append(out, U16(static_cast<uint16_t>(tags.size())));
        for (const Tag& t : tags) {
            Append(out, U16(t.tag));
            Append(out, U16(t.type));
            Append(out, U32(t.count));
            // Values of up to 4 bytes sit in the entry itself, left-justified and zero-padded.
            if (t.data.size() <= 4) {
                Bytes v = t.data;
                v.resize(4, 0);
                Append(out, v);
            } else {
                Append(out, U32(dataAt));
                Append(data, t.data);
                dataAt += static_cast<uint32_t>(t.data.size());
                if (t.data.size() % 2 != 0) {  // values start on a word boundary
                    data.push_back(0);
                    ++dataAt;
                }
            }
        }
        Append(out, U32(0));  // no next directory
    }

    bool big_;
    bool withExif_ = false, withSub_ = false, exifInSub_ = false;
    uint16_t magic_ = 42;
    Bytes afterHeader_;
    std::vector<Tag> ifd0_, exif_, sub_;
};

// The usual camera metadata: DateTime in IFD0 and optionally SubSecTime in the Exif directory.
inline Bytes CameraTiff(const std::string& date, const char* subSec = nullptr, bool bigEndian = false) {
    // The maker tag gives IFD0 a second ASCII value stored in the data area before the date.
    TiffBuilder t(bigEndian);
    t.ifd0(Ascii(0x010F, "Camera maker")).ifd0(DateTime(date));
    if (subSec != nullptr) t.exif(SubSec(subSec));
    else t.exifPointer();
    return t.build();
}

inline Bytes Segment(uint8_t marker, const Bytes& payload) {
    const size_t len = payload.size() + 2;
    // The length counts its own 2 bytes but not the marker: a 10-byte payload gives 0x00 0x0C.
    return Cat({{0xFF, marker, uint8_t(len >> 8), uint8_t(len)}, payload});
}
// APP1 with the six-byte Exif header in front of the TIFF data.
inline Bytes ExifApp1(const Bytes& tiff) { return Segment(0xE1, Cat({{'E', 'x', 'i', 'f', 0, 0}, tiff})); }
// APP1 holding TIFF data with no Exif header.
inline Bytes BareApp1(const Bytes& tiff) { return Segment(0xE1, tiff); }
// An APP1 carrying an XMP packet instead of Exif.
inline Bytes XmpApp1() {
    Bytes p = Text("http://ns.adobe.com/xap/1.0/");
    p.push_back(0);
    return Segment(0xE1, Cat({p, Text("<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF/></x:xmpmeta>")}));
}
inline Bytes Jfif() { return Segment(0xE0, Cat({Text("JFIF"), {0, 1, 1, 0, 0, 1, 0, 1, 0, 0}})); }

// A JPEG with the given segments before the frame, then a scan of imageBytes bytes.
inline Bytes Jpeg(std::initializer_list<Bytes> segments, size_t imageBytes = 64) {
    // Start-of-image marker.
    Bytes out{0xFF, 0xD8};
    for (const Bytes& s : segments) out.insert(out.end(), s.begin(), s.end());
    // Frame and scan headers always follow the caller's segments.
    Bytes frame = Segment(0xC0, {8, 0, 16, 0, 16, 1, 1, 0x11, 0});
    Bytes scan = Segment(0xDA, {1, 1, 0, 0, 63, 0});
    out.insert(out.end(), frame.begin(), frame.end());
    out.insert(out.end(), scan.begin(), scan.end());
    // Every filler value is below 251, so none is 0xFF and the scan cannot look like a marker.
    for (size_t i = 0; i < imageBytes; ++i) out.push_back(static_cast<uint8_t>(i * 7 % 251));
    // End-of-image marker.
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

inline Bytes Be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

// One Photoshop image resource; the name is a Pascal string padded to an even length.
inline Bytes PsdResource(uint16_t id, const std::string& name, const Bytes& data) {
    // Resource signature, then the id in big-endian order and the name's length byte.
    Bytes out = Cat({Text("8BIM"), {uint8_t(id >> 8), uint8_t(id)}, {uint8_t(name.size())}, Text(name)});
    // The length byte and name together take an even count: an empty name takes 2 bytes.
    if ((name.size() + 1) % 2 != 0) out.push_back(0);
    out = Cat({out, Be32(static_cast<uint32_t>(data.size())), data});
    // Odd data is padded, while the length field keeps the unpadded size.
    if (data.size() % 2 != 0) out.push_back(0);
    return out;
}

inline Bytes Psd(std::initializer_list<Bytes> resources) {
    Bytes section;
    for (const Bytes& r : resources) section.insert(section.end(), r.begin(), r.end());
    // Header, empty colour mode data, the resources with their total length, an empty layer
    // section, then image data for 16 by 16 pixels in 3 channels.
    return Cat({Text("8BPS"), {0, 1, 0, 0, 0, 0, 0, 0, 0, 3}, Be32(16), Be32(16), {0, 8, 0, 3},
                Be32(0),  // colour mode data
                Be32(static_cast<uint32_t>(section.size())), section,
                Be32(0),  // layers
                {0, 0}, Bytes(16 * 16 * 3, 0x80)});
}

inline Bytes Wav() {
    // A WAVE header with an empty data chunk and no recorded date.
    return Cat({Text("RIFF"), {36, 0, 0, 0}, Text("WAVEfmt "), {16, 0, 0, 0, 1, 0, 1, 0, 0x44, 0xAC, 0, 0},
                {0x88, 0x58, 1, 0, 2, 0, 16, 0}, Text("data"), {0, 0, 0, 0}});
}

// A PNG that happens to carry an eXIf chunk: still not a kind of file we read.
inline Bytes Png(const Bytes& tiff) {
    // The IHDR and eXIf check values are written as zero; only IEND carries a nonzero one.
    return Cat({{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, Be32(13), Text("IHDR"), Be32(1), Be32(1),
                {8, 2, 0, 0, 0}, {0, 0, 0, 0}, Be32(static_cast<uint32_t>(tiff.size())), Text("eXIf"), tiff,
                {0, 0, 0, 0}, Be32(0), Text("IEND"), {0xAE, 0x42, 0x60, 0x82}});
}

}  // namespace stampra::test::exif
