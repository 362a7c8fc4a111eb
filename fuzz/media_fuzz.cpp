// Any bytes as a photo or video: the reader must neither crash, read outside them nor beyond
// its budget, and any date it returns must be one that exists. Each target is built for one
// container (STAMPRA_FUZZ_CONTAINER) and gives up on inputs of another, so that its time goes
// to that container's parser.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "changes/MediaDates.h"
#include "BufferSource.h"

namespace {

bool OfThisContainer(const uint8_t* d, size_t n) {
#if STAMPRA_FUZZ_CONTAINER == 0  // JPEG
    return n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF;
#elif STAMPRA_FUZZ_CONTAINER == 1  // TIFF and raw
    return n >= 2 && ((d[0] == 'I' && d[1] == 'I') || (d[0] == 'M' && d[1] == 'M'));
#elif STAMPRA_FUZZ_CONTAINER == 2  // ISO base media
    return n >= 8 && d[4] >= 'a' && d[4] <= 'z';
#else  // PNG and WebP
    return (n >= 8 && std::memcmp(d, "\x89PNG", 4) == 0) || (n >= 12 && std::memcmp(d, "RIFF", 4) == 0);
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!OfThisContainer(data, size)) return 0;
    stampra::fuzz::Buffer source(data, size);
    const stampra::TakenResult r = stampra::ReadTakenDate(source);
    const stampra::SYSTEMTIME& d = r.date;
    if (r.bytesRead > stampra::kTakenReadBudget) std::abort();
    if (d.wYear != 0 && (d.wMonth < 1 || d.wMonth > 12 || d.wDay < 1 || d.wDay > 31 || d.wHour > 23 ||
                         d.wMinute > 59 || d.wSecond > 59 || d.wMilliseconds > 999 || d.wDayOfWeek > 6 || !r.media))
        std::abort();
    return 0;
}
