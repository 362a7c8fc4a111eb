// Any bytes as an image file: the reader must neither crash nor read outside them, and any
// date it returns must be one that exists.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "changes/ExifReader.h"

namespace {

class Buffer final : public stampra::ByteSource {
public:
    Buffer(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint64_t size() const override { return size_; }
    bool readAt(uint64_t off, void* buf, size_t n, size_t& got) override {
        got = off >= size_ ? 0 : static_cast<size_t>(std::min<uint64_t>(n, size_ - off));
        if (got != 0) std::memcpy(buf, data_ + off, got);
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Buffer source(data, size);
    const stampra::ExifResult r = stampra::ReadExifDate(source);
    const stampra::SYSTEMTIME& d = r.date;
    if (d.wYear != 0 && (d.wMonth < 1 || d.wMonth > 12 || d.wDay < 1 || d.wDay > 31 || d.wHour > 23 ||
                         d.wMinute > 59 || d.wSecond > 59 || d.wMilliseconds > 999 || d.wDayOfWeek > 6 || !r.loaded))
        std::abort();
    return 0;
}
