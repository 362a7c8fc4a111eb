#include "platform/posix/ReadFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stampra::posix {
namespace {

class PosixReadableFile final : public ReadableFile {
public:
    PosixReadableFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~PosixReadableFile() override { ::close(fd_); }
    PosixReadableFile(const PosixReadableFile&) = delete;
    PosixReadableFile& operator=(const PosixReadableFile&) = delete;

    uint64_t size() const override { return size_; }

    Result<size_t> readAt(uint64_t offset, void* buffer, size_t n) override {
        size_t got = 0;
        while (got < n) {
            const ssize_t r = ::pread(fd_, static_cast<char*>(buffer) + got, n - got,
                                      static_cast<off_t>(offset + got));
            if (r < 0) {
                if (errno == EINTR) continue;
                return Fail(static_cast<uint32_t>(errno));
            }
            if (r == 0) break;
            got += static_cast<size_t>(r);
        }
        return got;
    }

private:
    int fd_;
    uint64_t size_;
};

}  // namespace

Result<std::unique_ptr<ReadableFile>> OpenReadableFile(const std::string& path, int dirFd) {
    // Non-blocking, so that a FIFO named like an image cannot hang the open; regular files
    // ignore the flag.
    int fd;
    do {
        fd = ::openat(dirFd, path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return Fail(static_cast<uint32_t>(errno));
    struct stat st{};
    int failure = 0;
    if (::fstat(fd, &st) != 0)
        failure = errno;
    else if (S_ISDIR(st.st_mode))
        failure = EISDIR;
    else if (!S_ISREG(st.st_mode))
        failure = EINVAL;  // a device, FIFO or socket has no image to read
    if (failure != 0) {
        ::close(fd);
        return Fail(static_cast<uint32_t>(failure));
    }
    return std::unique_ptr<ReadableFile>(std::make_unique<PosixReadableFile>(fd, static_cast<uint64_t>(st.st_size)));
}

std::optional<std::string> ReadRegularFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> text;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        text.emplace();
        char buffer[65536];
        while (true) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                text.reset();
                break;
            }
            if (n == 0) break;
            text->append(buffer, static_cast<size_t>(n));
        }
    }
    close(fd);
    return text;
}

}  // namespace stampra::posix
