// A byte buffer as the readers' source: counts reads, fails those that reach failAt.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "changes/ExifFixtures.h"
#include "changes/ExifReader.h"

namespace stampra::test {

class MemBytes final : public ByteSource {
public:
    explicit MemBytes(const exif::Bytes& b, uint64_t failAt = UINT64_MAX) : b_(b), failAt_(failAt) {}
    uint64_t size() const override { return b_.size(); }
    bool readAt(uint64_t off, void* buf, size_t n, size_t& got) override {
        ++reads;
        if (off + n > failAt_) return false;
        got = off >= b_.size() ? 0 : static_cast<size_t>(std::min<uint64_t>(n, b_.size() - off));
        if (got != 0) std::memcpy(buf, b_.data() + off, got);
        return true;
    }
    int reads = 0;

private:
    const exif::Bytes& b_;
    uint64_t failAt_;
};

}  // namespace stampra::test
