// The pieces of the metadata readers that every container shares: bounded block reads of the
// file, and TIFF structures (the Exif directories) found inside it.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "changes/ExifReader.h"

namespace stampra::tiffparts {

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
    // budget: the most bytes fetched from the source; a walk that needs more finds nothing.
    explicit BlockReader(ByteSource& source, uint64_t budget = UINT64_MAX)
        : source_(source), size_(source.size()), budget_(budget) {}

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
        if (want > budget_ - bytesRead_) return false;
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
    uint64_t budget_;
    std::array<uint8_t, kBlockSize> block_{};
    uint64_t blockStart_ = 0;
    size_t blockLength_ = 0;
    bool failed_ = false;
    uint64_t bytesRead_ = 0;
};

inline uint16_t Get16(const uint8_t* p, bool bigEndian) {
    return bigEndian ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
}

inline uint32_t Get32(const uint8_t* p, bool bigEndian) {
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
// a container only: a file of its own is TIFF by its first bytes). rawMagic also accepts the
// numbers some raw formats put in place of 42.
bool FindTiff(BlockReader& in, uint64_t start, uint64_t end, TiffWindow& w, bool signatureAllowed = true,
              bool rawMagic = false);
bool FindInJpeg(BlockReader& in, TiffWindow& w);
bool FindInPhotoshop(BlockReader& in, TiffWindow& w);
// Milliseconds from the first three characters of a SubSecTime value.
bool SubSecMilliseconds(const char* text, size_t length, uint16_t& ms);

}  // namespace stampra::tiffparts
