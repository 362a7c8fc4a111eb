// EXIF dates from a folder of camera-sized JPEGs, against a loop that only opens each file and
// reads its first 4 KiB. Run: build/bench/bench/exif_read_bench [--files=N] [--megabytes=M]
// The files are sparse: several megabytes each on paper, little on the disk.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "changes/ExifFixtures.h"
#include "changes/ExifReader.h"
#include "platform/SystemPlatform.h"

namespace {

namespace fs = std::filesystem;
using namespace stampra;
using namespace stampra::test::exif;

int gFiles = 3000;
int gMegabytes = 6;

class FileBytes final : public ByteSource {
public:
    explicit FileBytes(ReadableFile& f) : f_(f) {}
    uint64_t size() const override { return f_.size(); }
    bool readAt(uint64_t off, void* buf, size_t n, size_t& got) override {
        const Result<size_t> read = f_.readAt(off, buf, n);
        got = read.value();
        return read.ok();
    }

private:
    ReadableFile& f_;
};

struct Folder {
    fs::path dir;
    std::vector<std::string> paths;
    SystemParts platform;

    Folder() {
        char program[] = "exif_read_bench";
        char* argv[] = {program, nullptr};
        platform = makeSystemParts(1, argv);
        dir = fs::temp_directory_path() / "stampra-exif-bench";
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Half the files carry a 20 KB XMP packet before the EXIF segment, to be skipped.
        Bytes xmp = Segment(0xE1, Cat({Text("http://ns.adobe.com/xap/1.0/"), {0}, Bytes(20000, ' ')}));
        for (int i = 0; i < gFiles; ++i) {
            const std::string date = "2015:06:" + std::to_string(10 + i % 20) + " 12:30:45";
            const Bytes exif = ExifApp1(CameraTiff(date, "250"));
            Bytes head = i % 2 == 0 ? Jpeg({Jfif(), exif, xmp}, 0) : Jpeg({Jfif(), xmp, exif}, 0);
            head.resize(head.size() - 2);  // the scan data and the end marker follow
            const fs::path p = dir / ("IMG_" + std::to_string(i) + ".JPG");
            std::ofstream out(p, std::ios::binary);
            out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
            out.seekp(static_cast<std::streamoff>(gMegabytes) * 1024 * 1024 - 2);
            out.write("\xFF\xD9", 2);
            paths.push_back(p.string());
        }
    }
    ~Folder() { fs::remove_all(dir); }
};

Folder& TheFolder() {
    static Folder folder;
    return folder;
}

void BM_ExifDate(benchmark::State& state) {
    Folder& f = TheFolder();
    uint64_t bytes = 0, files = 0, dated = 0;
    for (auto _ : state) {
        for (const std::string& path : f.paths) {
            auto file = f.platform.files->openRead(path);
            if (!file.ok()) {
                state.SkipWithError("open failed");
                return;
            }
            FileBytes src(*file.value());
            const ExifResult r = ReadExifDate(src);
            bytes += r.bytesRead;
            dated += r.date.wYear == 2015 && r.date.wMilliseconds == 250;
            ++files;
        }
    }
    if (dated != files) state.SkipWithError("a date was not found");
    state.counters["files/s"] = benchmark::Counter(static_cast<double>(files), benchmark::Counter::kIsRate);
    state.counters["bytes_read/file"] = static_cast<double>(bytes) / static_cast<double>(files);
}

void BM_OpenAndRead4KiB(benchmark::State& state) {
    Folder& f = TheFolder();
    uint64_t bytes = 0, files = 0;
    std::vector<char> buf(4096);
    for (auto _ : state) {
        for (const std::string& path : f.paths) {
            auto file = f.platform.files->openRead(path);
            const Result<size_t> read = file.ok() ? file.value()->readAt(0, buf.data(), buf.size()) : Fail(file.error());
            if (!read.ok()) {
                state.SkipWithError("open or read failed");
                return;
            }
            const size_t got = read.value();
            benchmark::DoNotOptimize(buf.data());
            bytes += got;
            ++files;
        }
    }
    state.counters["files/s"] = benchmark::Counter(static_cast<double>(files), benchmark::Counter::kIsRate);
    state.counters["bytes_read/file"] = static_cast<double>(bytes) / static_cast<double>(files);
}

BENCHMARK(BM_OpenAndRead4KiB)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ExifDate)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--files=", 8) == 0) gFiles = std::atoi(argv[i] + 8);
        else if (std::strncmp(argv[i], "--megabytes=", 12) == 0) gMegabytes = std::atoi(argv[i] + 12);
        else rest.push_back(argv[i]);
    }
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    TheFolder();  // made before timing starts
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
