// The fuzzer's input as the readers' byte source.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "changes/ExifReader.h"

namespace stampra::fuzz {

// Serves reads straight from memory it does not own, so the data must outlive the Buffer.
class Buffer final : public stampra::ByteSource {
public:
    Buffer(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint64_t size() const override { return size_; }
    bool readAt(uint64_t off, void* buf, size_t n, size_t& got) override {
        // A read at or past the end gets 0 bytes, and a short tail is clipped: size 10, off 8, n 4
        // gives got 2. It never reports failure.
        got = off >= size_ ? 0 : static_cast<size_t>(std::min<uint64_t>(n, size_ - off));
        if (got != 0) std::memcpy(buf, data_ + off, got);
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
};

}  // namespace stampra::fuzz
