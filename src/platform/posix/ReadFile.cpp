// Minimal reader; the EXIF work brings the full one.
#include "platform/posix/ReadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace stampra::posix {
namespace {

class PosixReadable final : public ReadableFile {
public:
    PosixReadable(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~PosixReadable() override { ::close(fd_); }
    uint64_t size() const override { return size_; }
    bool readAt(uint64_t offset, void* buffer, size_t n, size_t& got, uint32_t& error) override {
        const ssize_t r = ::pread(fd_, buffer, n, static_cast<off_t>(offset));
        if (r < 0) return error = static_cast<uint32_t>(errno), got = 0, false;
        got = static_cast<size_t>(r);
        return true;
    }

private:
    int fd_;
    uint64_t size_;
};

}  // namespace

std::unique_ptr<ReadableFile> OpenReadableFile(const std::string& path, uint32_t& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return error = static_cast<uint32_t>(errno), nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error = static_cast<uint32_t>(errno);
        ::close(fd);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<PosixReadable>(fd, static_cast<uint64_t>(st.st_size));
}

}  // namespace stampra::posix
