#include "changes/ExifReader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/TimeConvert.h"

namespace stampra {
namespace {

constexpr size_t kBlockSize = 4096;
// Real files have a few dozen segments or resources before the metadata; the caps only stop a
// crafted file from making us walk (and read) far into it.
constexpr int kMaxSegments = 4096;
constexpr int kMaxFillBytes = 1024;
constexpr int kMaxResources = 4096;

constexpr uint16_t kTagDateTime = 0x0132;
constexpr uint16_t kTagExifIfd = 0x8769;
constexpr uint16_t kTagSubSecTime = 0x9290;
constexpr uint16_t kTypeAscii = 2;
constexpr uint16_t kTypeLong = 4;
constexpr uint16_t kTypeIfd = 13;
constexpr uint16_t kResourceExif = 1058;

// Small reads through one block buffer: the structures that lead to the date usually sit in the
// first few kilobytes, so most files cost one read.
class BlockReader {
public:
    explicit BlockReader(ByteSource& source) : source_(source), size_(source.size()) {}

    uint64_t size() const { return size_; }
    bool failed() const { return failed_; }
    uint64_t bytesRead() const { return bytesRead_; }

    // Exactly n bytes at off; false when they are not all in the file or the source failed.
    bool read(uint64_t off, void* out, size_t n) {
        if (n > kBlockSize || off > size_ || n > size_ - off) return false;
        if (off < blockStart_ || off - blockStart_ > blockLength_ ||
            n > blockLength_ - (off - blockStart_)) {
            if (!fill(off)) return false;
            if (n > blockLength_) return false;  // the file shrank under us
        }
        std::memcpy(out, block_.data() + (off - blockStart_), n);
        return true;
    }

private:
    bool fill(uint64_t off) {
        if (failed_) return false;
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kBlockSize, size_ - off));
        blockStart_ = off;
        blockLength_ = 0;
        while (blockLength_ < want) {
            size_t got = 0;
            if (!source_.readAt(off + blockLength_, block_.data() + blockLength_, want - blockLength_, got)) {
                failed_ = true;
                return false;
            }
            if (got == 0) break;
            blockLength_ += std::min(got, want - blockLength_);
        }
        bytesRead_ += blockLength_;
        return true;
    }

    ByteSource& source_;
    uint64_t size_;
    std::array<uint8_t, kBlockSize> block_{};
    uint64_t blockStart_ = 0;
    size_t blockLength_ = 0;
    bool failed_ = false;
    uint64_t bytesRead_ = 0;
};

uint16_t Get16(const uint8_t* p, bool bigEndian) {
    return bigEndian ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
}

uint32_t Get32(const uint8_t* p, bool bigEndian) {
    return bigEndian ? (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3])
                     : (uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
}

// A TIFF structure inside the file: offsets in it count from base and must stay below length.
struct TiffWindow {
    uint64_t base = 0;
    uint64_t length = 0;
    bool bigEndian = false;
};

struct IfdEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint8_t value[4]{};
};

class TiffReader {
public:
    TiffReader(BlockReader& in, const TiffWindow& w) : in_(in), w_(w) {}

    bool readU16(uint64_t off, uint16_t& v) {
        uint8_t b[2];
        if (!readBytes(off, b, 2)) return false;
        v = Get16(b, w_.bigEndian);
        return true;
    }
    bool readU32(uint64_t off, uint32_t& v) {
        uint8_t b[4];
        if (!readBytes(off, b, 4)) return false;
        v = Get32(b, w_.bigEndian);
        return true;
    }

    // Finds tag in the directory at ifd. The whole directory must lie in the window.
    bool findTag(uint64_t ifd, uint16_t tag, IfdEntry& found) {
        uint16_t count = 0;
        if (!readU16(ifd, count)) return false;
        const uint64_t entries = ifd + 2;
        if (entries > w_.length || uint64_t{count} * 12 > w_.length - entries) return false;
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t e[12];
            if (!readBytes(entries + uint64_t{i} * 12, e, sizeof e)) return false;
            if (Get16(e, w_.bigEndian) != tag) continue;
            found.tag = tag;
            found.type = Get16(e + 2, w_.bigEndian);
            found.count = Get32(e + 4, w_.bigEndian);
            std::memcpy(found.value, e + 8, 4);
            return true;
        }
        return false;
    }

    // The leading text of an ASCII value, up to its first NUL, at most max bytes of it read.
    // false when the value is not ASCII or does not lie in the window.
    bool asciiPrefix(const IfdEntry& e, char* out, size_t max, size_t& length) {
        if (e.type != kTypeAscii) return false;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(e.count, max));
        if (e.count <= 4) {
            std::memcpy(out, e.value, n);
        } else {
            const uint64_t off = Get32(e.value, w_.bigEndian);
            if (off > w_.length || e.count > w_.length - off) return false;
            if (!readBytes(off, out, n)) return false;
        }
        length = static_cast<size_t>(std::find(out, out + n, '\0') - out);
        return true;
    }

    // The directory offset of a pointer tag.
    bool pointer(const IfdEntry& e, uint32_t& off) {
        if ((e.type != kTypeLong && e.type != kTypeIfd) || e.count != 1) return false;
        off = Get32(e.value, w_.bigEndian);
        return true;
    }

private:
    bool readBytes(uint64_t off, void* out, size_t n) {
        if (off > w_.length || n > w_.length - off) return false;
        return in_.read(w_.base + off, out, n);
    }

    BlockReader& in_;
    TiffWindow w_;
};

// Whether [start, end) holds a TIFF structure, optionally after the "Exif" signature (inside
// a container only: a file of its own is TIFF by its first bytes).
bool FindTiff(BlockReader& in, uint64_t start, uint64_t end, TiffWindow& w, bool signatureAllowed = true) {
    static constexpr uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    uint8_t head[8];
    if (signatureAllowed && end - start >= 6 && in.read(start, head, 6) && std::memcmp(head, kExif, 6) == 0)
        start += 6;
    if (end - start < 8 || !in.read(start, head, 8)) return false;
    if (head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0) {
        w.bigEndian = false;
    } else if (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42) {
        w.bigEndian = true;
    } else {
        return false;
    }
    w.base = start;
    w.length = end - start;
    return true;
}

bool FindInJpeg(BlockReader& in, TiffWindow& w) {
    uint64_t pos = 2;
    for (int segment = 0; segment < kMaxSegments; ++segment) {
        uint8_t b = 0;
        if (!in.read(pos, &b, 1) || b != 0xFF) return false;
        int fill = 0;
        do {
            if (++fill > kMaxFillBytes || !in.read(++pos, &b, 1)) return false;
        } while (b == 0xFF);
        ++pos;
        const uint8_t marker = b;
        if (marker == 0xD9 || marker == 0xDA) return false;  // end of image, start of scan
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (marker == 0x00 || marker == 0xD8) return false;
        uint8_t len[2];
        if (!in.read(pos, len, 2)) return false;
        const uint16_t length = Get16(len, true);
        if (length < 2 || length > in.size() - pos) return false;
        const uint64_t end = pos + length;
        if (marker == 0xE1 && FindTiff(in, pos + 2, end, w)) return true;
        pos = end;
    }
    return false;
}

bool FindInPhotoshop(BlockReader& in, TiffWindow& w) {
    uint8_t b[4];
    uint64_t pos = 26;  // past the fixed header
    if (!in.read(pos, b, 4)) return false;
    const uint64_t colourData = Get32(b, true);
    pos += 4;
    if (colourData > in.size() - pos) return false;
    pos += colourData;
    if (!in.read(pos, b, 4)) return false;
    const uint64_t sectionLength = Get32(b, true);
    pos += 4;
    if (sectionLength > in.size() - pos) return false;
    const uint64_t sectionEnd = pos + sectionLength;
    for (int resource = 0; resource < kMaxResources && sectionEnd - pos >= 12; ++resource) {
        uint8_t head[7];
        if (!in.read(pos, head, sizeof head)) return false;
        if (std::memcmp(head, "8BIM", 4) != 0 && std::memcmp(head, "MeSa", 4) != 0 &&
            std::memcmp(head, "AgHg", 4) != 0 && std::memcmp(head, "PHUT", 4) != 0 &&
            std::memcmp(head, "DCSR", 4) != 0)
            return false;
        const uint16_t id = Get16(head + 4, true);
        // The name is a Pascal string padded to an even length, its length byte included.
        const uint64_t nameField = (uint64_t{head[6]} + 2) & ~uint64_t{1};
        if (nameField + 10 > sectionEnd - pos) return false;
        if (!in.read(pos + 6 + nameField, b, 4)) return false;
        const uint64_t dataStart = pos + 6 + nameField + 4;
        const uint64_t dataLength = Get32(b, true);
        if (dataLength > sectionEnd - dataStart) return false;
        if (id == kResourceExif && FindTiff(in, dataStart, dataStart + dataLength, w)) return true;
        pos = dataStart + dataLength;
        if ((dataLength & 1) != 0 && pos < sectionEnd) ++pos;
    }
    return false;
}

bool FindMetadata(BlockReader& in, TiffWindow& w) {
    uint8_t head[12];
    const size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof head, in.size()));
    if (!in.read(0, head, n)) return false;
    if (n >= 2 && head[0] == 0xFF && head[1] == 0xD8) return FindInJpeg(in, w);
    static constexpr uint8_t kPsd[12] = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0};
    if (n == 12 && std::memcmp(head, kPsd, 12) == 0) return FindInPhotoshop(in, w);
    return FindTiff(in, 0, in.size(), w, false);
}

// 0 = Sunday, for the proleptic Gregorian calendar.
uint16_t DayOfWeek(int y, unsigned m, unsigned d) {
    static constexpr int kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3) y -= 1;
    return static_cast<uint16_t>((y + y / 4 - y / 100 + y / 400 + kOffsets[m - 1] + static_cast<int>(d)) % 7);
}

bool Digits(const char* p, size_t n, unsigned& value) {
    value = 0;
    for (size_t i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
        value = value * 10 + static_cast<unsigned>(p[i] - '0');
    }
    return true;
}

// Milliseconds from the first three characters of SubSecTime, filled up on the right with "0".
bool SubSecMilliseconds(const char* text, size_t length, uint16_t& ms) {
    if (length == 0) return false;
    char digits[3] = {'0', '0', '0'};
    std::memcpy(digits, text, std::min<size_t>(length, 3));
    unsigned value = 0;
    if (!Digits(digits, 3, value)) return false;
    ms = static_cast<uint16_t>(value);
    return true;
}

}  // namespace

bool ParseExifDateTime(const char* text, size_t length, SYSTEMTIME& st) {
    if (length != 19 || text[4] != ':' || text[7] != ':') return false;
    unsigned year, month, day, hour, minute, second;
    if (!Digits(text, 4, year) || !Digits(text + 5, 2, month) || !Digits(text + 8, 2, day) ||
        !Digits(text + 11, 2, hour) || !Digits(text + 14, 2, minute) || !Digits(text + 17, 2, second))
        return false;
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > static_cast<unsigned>(DaysInMonth(static_cast<int>(year), static_cast<int>(month))) || hour > 23 ||
        minute > 59 || second > 59)
        return false;
    st = SYSTEMTIME{};
    st.wYear = static_cast<uint16_t>(year);
    st.wMonth = static_cast<uint16_t>(month);
    st.wDay = static_cast<uint16_t>(day);
    st.wDayOfWeek = DayOfWeek(static_cast<int>(year), month, day);
    st.wHour = static_cast<uint16_t>(hour);
    st.wMinute = static_cast<uint16_t>(minute);
    st.wSecond = static_cast<uint16_t>(second);
    return true;
}

ExifResult ReadExifDate(ByteSource& source) {
    ExifResult result;
    BlockReader in(source);
    TiffWindow window;
    if (FindMetadata(in, window)) {
        result.loaded = true;
        TiffReader tiff(in, window);
        uint32_t ifd0 = 0;
        IfdEntry entry;
        char text[20];
        size_t length = 0;
        SYSTEMTIME date;
        // IFD0 and the Exif directory it points to are the only directories visited: no chain
        // of directories is followed, so a directory that points back cannot make us loop.
        if (tiff.readU32(4, ifd0) && tiff.findTag(ifd0, kTagDateTime, entry) &&
            tiff.asciiPrefix(entry, text, sizeof text, length) && ParseExifDateTime(text, length, date)) {
            uint32_t exifIfd = 0;
            uint16_t ms = 0;
            if (tiff.findTag(ifd0, kTagExifIfd, entry) && tiff.pointer(entry, exifIfd) &&
                tiff.findTag(exifIfd, kTagSubSecTime, entry) && tiff.asciiPrefix(entry, text, 3, length) &&
                SubSecMilliseconds(text, length, ms))
                date.wMilliseconds = ms;
            result.date = date;
        }
    }
    result.readFailed = in.failed();
    if (result.readFailed) {
        result.loaded = false;
        result.date = SYSTEMTIME{};
    }
    result.bytesRead = in.bytesRead();
    return result;
}

}  // namespace stampra
