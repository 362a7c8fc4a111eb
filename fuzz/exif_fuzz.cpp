// Any bytes as an image file: the reader must neither crash nor read outside them, and any
// date it returns must be one that exists.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "changes/ExifReader.h"
#include "BufferSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stampra::fuzz::Buffer source(data, size);
    const stampra::ExifResult r = stampra::ReadExifDate(source);
    const stampra::SYSTEMTIME& d = r.date;
    if (d.wYear != 0 && (d.wMonth < 1 || d.wMonth > 12 || d.wDay < 1 || d.wDay > 31 || d.wHour > 23 ||
                         d.wMinute > 59 || d.wSecond > 59 || d.wMilliseconds > 999 || d.wDayOfWeek > 6 || !r.loaded))
        std::abort();
    return 0;
}
