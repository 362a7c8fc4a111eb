// The date recorded in an image's EXIF metadata (JPEG, Photoshop, TIFF). Our own reader: it
// seeks to the few structures that lead to the date and never reads the whole file, and it
// trusts nothing it reads: every offset and length is checked against the bytes there are.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/Types.h"

namespace stampra {

// Random access to the bytes of one file (or of a buffer, in tests and fuzzing).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // Reads up to n bytes at off; got is what was read (0 at or past the end). false on an
    // input/output error.
    virtual bool readAt(uint64_t off, void* buf, size_t n, size_t& got) = 0;
};

struct ExifResult {
    bool loaded = false;      // a TIFF structure was found where the file kind keeps its metadata
    bool readFailed = false;  // the source reported an error; date is the zero date then
    SYSTEMTIME date;          // all zero when there is no usable date
    uint64_t bytesRead = 0;   // what was fetched from the source, for measurements
};

ExifResult ReadExifDate(ByteSource& source);

// Whether text is "YYYY:MM:DD?HH:MM:SS" naming an existing date and time; fills st if so.
bool ParseExifDateTime(const char* text, size_t length, SYSTEMTIME& st);

}  // namespace stampra
