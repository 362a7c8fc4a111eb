// The date a photo or video was taken, from whatever container the camera or phone wrote:
// JPEG, TIFF and the TIFF-based raw formats, Photoshop, HEIF/AVIF, Canon CR3, PNG, WebP, and
// the QuickTime family of videos (MP4, MOV, M4V, 3GP). The format is told by the file's first
// bytes, never by its name.
#pragma once
#include <cstdint>

#include "changes/ExifReader.h"

namespace stampra {

// The most bytes read from one file, whatever it holds: the metadata of real files sits in
// their first few blocks or in a few box headers on the way to it.
constexpr uint64_t kTakenReadBudget = 256 * 1024;

struct TakenResult {
    bool media = false;       // an image or video container was recognised, and it may hold a date
    bool readFailed = false;  // the source reported an error; date is the zero date then
    bool utc = false;         // date is UTC (videos, and photos with OffsetTimeOriginal)
    SYSTEMTIME date;          // all zero when there is no usable date
    uint64_t bytesRead = 0;
};

TakenResult ReadTakenDate(ByteSource& source);

}  // namespace stampra
