// What the file-reading benchmarks share: the file as the readers' byte source, a pass over a
// folder's files, and the size arguments.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "changes/ExifReader.h"
#include "platform/FileSystem.h"

namespace stampra::bench {

class FileBytes final : public ByteSource {
public:
    explicit FileBytes(ReadableFile& f) : f_(f) {}
    uint64_t size() const override { return f_.size(); }
    bool readAt(uint64_t off, void* buf, size_t n, size_t& got) override {
        const Result<size_t> r = f_.readAt(off, buf, n);
        got = r.value();
        return r.ok();
    }

private:
    ReadableFile& f_;
};

// Opens each file and hands it to read, which gives the bytes it read or -1 on a failure.
// Sets files/s and bytes_read/file; false when a file could not be opened or read.
template <typename Read>
bool EachFile(benchmark::State& state, FileSystem& fs, const std::vector<std::string>& paths, Read read) {
    uint64_t bytes = 0, files = 0;
    for (auto _ : state) {
        for (const std::string& path : paths) {
            auto file = fs.openRead(path);
            const int64_t got = file.ok() ? read(*file.value()) : -1;
            if (got < 0) {
                state.SkipWithError("open or read failed");
                return false;
            }
            bytes += static_cast<uint64_t>(got);
            ++files;
        }
    }
    state.counters["files/s"] = benchmark::Counter(static_cast<double>(files), benchmark::Counter::kIsRate);
    state.counters["bytes_read/file"] = static_cast<double>(bytes) / static_cast<double>(files);
    return true;
}

// Takes --files=N and --megabytes=M out of the arguments; the rest are the library's.
inline std::vector<char*> SizeArguments(int argc, char** argv, int& files, int& megabytes) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--files=", 8) == 0) files = std::atoi(argv[i] + 8);
        else if (std::strncmp(argv[i], "--megabytes=", 12) == 0) megabytes = std::atoi(argv[i] + 12);
        else rest.push_back(argv[i]);
    }
    return rest;
}

}  // namespace stampra::bench
