/*
 * Finds the EXIF date of a JPEG, Photoshop or bare TIFF file. FindMetadata tells the kind by the
 * first bytes and passes the BlockReader to FindInJpeg, FindInPhotoshop or FindTiff, which narrow
 * the bytes to a TiffWindow: byte order, TIFF header offset and length. ReadExifDate then reads
 * IFD0's DateTime and the Exif directory's sub-second tag through a TiffReader; any read error
 * recorded on the way wipes the result.
 */
#include "changes/ExifReader.h"

#include <algorithm>
#include <cstring>

#include "base/TimeConvert.h"
#include "changes/TiffParts.h"

namespace stampra {
namespace tiffparts {

// Whether [start, end) holds a TIFF structure, optionally after the "Exif" signature (inside
// a container only: a file of its own is TIFF by its first bytes).
bool FindTiff(BlockReader& in, uint64_t start, uint64_t end, TiffWindow& w, bool signatureAllowed, bool rawMagic) {
    static constexpr uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    uint8_t head[8];
    // The Exif signature, when allowed and present, is stepped over.
    if (signatureAllowed && end - start >= 6 && in.read(start, head, 6) && std::memcmp(head, kExif, 6) == 0)
        start += 6;
    if (end - start < 8 || !in.read(start, head, 8)) return false;
    if (head[0] == 'I' && head[1] == 'I') {
        w.bigEndian = false;
    } else if (head[0] == 'M' && head[1] == 'M') {
        w.bigEndian = true;
    } else {
        return false;
    }
    // Olympus ("RO", "RS") and Panasonic (0x55) raw files; everything else is TIFF's 42.
    const uint16_t magic = Get16(head + 2, w.bigEndian);
    // The raw magics count only when rawMagic is set.
    if (magic != 42 && !(rawMagic && (magic == 0x4F52 || magic == 0x5352 || magic == 0x0055))) return false;
    // Offsets in the structure count from base, the byte-order mark.
    w.base = start;
    w.length = end - start;
    return true;
}

// Walks segments from offset 2: 0xFF, optional fill bytes, a marker and, for most markers, a
// big-endian length counting its own two bytes; the first APP1 (0xE1) segment holding a TIFF
// structure wins.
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
        // pos is on the length, so the payload is [pos + 2, pos + length): length 16 at pos 4
        // gives [6, 20), and the next segment starts at 20.
        if (length < 2 || length > in.size() - pos) return false;
        const uint64_t end = pos + length;
        if (marker == 0xE1 && FindTiff(in, pos + 2, end, w)) return true;
        pos = end;
    }
    return false;
}

// Skips the 26-byte header and the colour mode data to reach the image resources, then walks
// blocks: signature, 2-byte ID, padded Pascal name, 32-bit length and data.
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
        // Signature, ID, name and length field must all fit in the section.
        if (nameField + 10 > sectionEnd - pos) return false;
        if (!in.read(pos + 6 + nameField, b, 4)) return false;
        const uint64_t dataStart = pos + 6 + nameField + 4;
        const uint64_t dataLength = Get32(b, true);
        if (dataLength > sectionEnd - dataStart) return false;
        if (id == kResourceExif && FindTiff(in, dataStart, dataStart + dataLength, w)) return true;
        pos = dataStart + dataLength;
        // Odd data carries a pad byte, stepped over only inside the section.
        if ((dataLength & 1) != 0 && pos < sectionEnd) ++pos;
    }
    return false;
}

namespace {

// A file under 12 bytes is read as far as it goes; anything not JPEG or Photoshop must itself
// start with a TIFF header, the Exif signature not allowed.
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
    // January and February count in the year before. Example: 2024-03-01 gives (2024 + 506 - 20 +
    // 5 + 2 + 1) % 7 = 5, Friday.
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

}  // namespace

// Filled up on the right with "0".
bool SubSecMilliseconds(const char* text, size_t length, uint16_t& ms) {
    // Only three characters count: "5" gives 500 ms, "123456" 123 ms; empty text or a non-digit
    // rejects the tag.
    if (length == 0) return false;
    char digits[3] = {'0', '0', '0'};
    std::memcpy(digits, text, std::min<size_t>(length, 3));
    unsigned value = 0;
    if (!Digits(digits, 3, value)) return false;
    ms = static_cast<uint16_t>(value);
    return true;
}

}  // namespace tiffparts

using namespace tiffparts;

bool ParseExifDateTime(const char* text, size_t length, SYSTEMTIME& st) {
    // The separators of the time part are not checked: "2023:07:15 14:30:05" and
    // "2023:07:15T14-30-05" both parse.
    if (length != 19 || text[4] != ':' || text[7] != ':') return false;
    unsigned year, month, day, hour, minute, second;
    if (!Digits(text, 4, year) || !Digits(text + 5, 2, month) || !Digits(text + 8, 2, day) ||
        !Digits(text + 11, 2, hour) || !Digits(text + 14, 2, minute) || !Digits(text + 17, 2, second))
        return false;
    // Year 0 is refused; the day is checked against DaysInMonth for that year and month.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > static_cast<unsigned>(DaysInMonth(static_cast<int>(year), static_cast<int>(month))) || hour > 23 ||
        minute > 59 || second > 59)
        return false;
    // Cleared first so the milliseconds start at zero for a sub-second tag to fill in.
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
        // IFD0's offset is the 32-bit value at offset 4 of the TIFF header.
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
            // Sub-seconds are optional: any failed step keeps the whole-second date.
            if (tiff.findTag(ifd0, kTagExifIfd, entry) && tiff.pointer(entry, exifIfd) &&
                tiff.findTag(exifIfd, kTagSubSecTime, entry) && tiff.asciiPrefix(entry, text, 3, length) &&
                SubSecMilliseconds(text, length, ms))
                date.wMilliseconds = ms;
            result.date = date;
        }
    }
    // A read error anywhere clears loaded and the date.
    result.readFailed = in.failed();
    if (result.readFailed) {
        result.loaded = false;
        result.date = SYSTEMTIME{};
    }
    result.bytesRead = in.bytesRead();
    return result;
}

}  // namespace stampra
