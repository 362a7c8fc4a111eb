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
#include "BenchFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace stampra;
using namespace stampra::bench;
using namespace stampra::test::exif;

int gFiles = 3000;
int gMegabytes = 6;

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
    uint64_t files = 0, dated = 0;
    const bool ok = EachFile(state, *f.platform.files, f.paths, [&](ReadableFile& file) -> int64_t {
        FileBytes src(file);
        const ExifResult r = ReadExifDate(src);
        dated += r.date.wYear == 2015 && r.date.wMilliseconds == 250;
        ++files;
        return r.readFailed ? -1 : static_cast<int64_t>(r.bytesRead);
    });
    if (ok && dated != files) state.SkipWithError("a date was not found");
}

void BM_OpenAndRead4KiB(benchmark::State& state) {
    Folder& f = TheFolder();
    std::vector<char> buf(4096);
    EachFile(state, *f.platform.files, f.paths, [&](ReadableFile& file) -> int64_t {
        const Result<size_t> got = file.readAt(0, buf.data(), buf.size());
        benchmark::DoNotOptimize(buf.data());
        return got.ok() ? static_cast<int64_t>(got.value()) : -1;
    });
}

BENCHMARK(BM_OpenAndRead4KiB)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ExifDate)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest = SizeArguments(argc, argv, gFiles, gMegabytes);
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    TheFolder();  // made before timing starts
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
