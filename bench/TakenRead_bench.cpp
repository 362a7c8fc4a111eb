// The date taken from a mixed folder of camera-sized photos and videos (JPEG, HEIC, AVIF, CR3,
// raw, PNG, WebP, MP4 and MOV with the movie header behind the media data), against a loop
// that opens each file and reads its first 64 KiB. The ratio of the two rates is printed at
// the end. Run: build/bench/bench/TakenRead_bench [--files=N] [--megabytes=M]
// The files are sparse: several megabytes each on paper, little on the disk.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "changes/MediaDates.h"
#include "changes/MediaFixtures.h"
#include "platform/SystemPlatform.h"
#include "BenchFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace stampra;
using namespace stampra::bench;
using namespace stampra::test::exif;

int gFiles = 2000;
int gMegabytes = 8;
double gTakenRate = 0, gReferenceRate = 0;

struct Folder {
    fs::path dir;
    std::vector<std::string> paths;
    size_t dated = 0;  // files that hold a date
    SystemParts platform;

    Folder() {
        char program[] = "taken_read_bench";
        char* argv[] = {program, nullptr};
        platform = makeSystemParts(1, argv);
        dir = fs::temp_directory_path() / "stampra-taken-bench";
        fs::remove_all(dir);
        fs::create_directories(dir);
        const uint64_t size = static_cast<uint64_t>(gMegabytes) << 20;
        std::vector<Sample> kinds;
        for (Sample& s : MediaSamples())
            if (s.taken.date.wYear != 0) kinds.push_back(std::move(s));
        for (int i = 0; i < gFiles; ++i) {
            const Sample& s = kinds[static_cast<size_t>(i) % kinds.size()];
            const fs::path p = dir / (std::to_string(i) + "-" + s.name + "." + s.ext);
            std::ofstream out(p, std::ios::binary);
            if (s.name == "mov-v1-moov-last") {
                // The media data fills the file; the movie header comes last.
                const Bytes ftyp = Ftyp("qt  ", {"qt  "});
                const Bytes moov = Box("moov", Mvhd(4455061567, 1));
                const uint64_t mdat = size - ftyp.size() - moov.size();
                const Bytes head = Cat({ftyp, Be32(static_cast<uint32_t>(mdat)), Text("mdat")});
                out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
                out.seekp(static_cast<std::streamoff>(size - moov.size()));
                out.write(reinterpret_cast<const char*>(moov.data()), static_cast<std::streamsize>(moov.size()));
            } else {
                out.write(reinterpret_cast<const char*>(s.bytes.data()), static_cast<std::streamsize>(s.bytes.size()));
                out.seekp(static_cast<std::streamoff>(size - 1));
                out.put(0);
            }
            paths.push_back(p.string());
        }
    }
    ~Folder() { fs::remove_all(dir); }
};

Folder& TheFolder() {
    static Folder folder;
    return folder;
}

void BM_TakenDate(benchmark::State& state) {
    Folder& f = TheFolder();
    uint64_t files = 0, dated = 0;
    const bool ok = EachFile(state, *f.platform.files, f.paths, [&](ReadableFile& file) -> int64_t {
        FileBytes src(file);
        const TakenResult r = ReadTakenDate(src);
        dated += r.date.wYear != 0;
        ++files;
        return r.readFailed ? -1 : static_cast<int64_t>(r.bytesRead);
    });
    if (ok && dated != files) state.SkipWithError("a date was not found");
}

void BM_OpenAndRead64KiB(benchmark::State& state) {
    Folder& f = TheFolder();
    std::vector<char> buf(64 * 1024);
    EachFile(state, *f.platform.files, f.paths, [&](ReadableFile& file) -> int64_t {
        const Result<size_t> got = file.readAt(0, buf.data(), buf.size());
        benchmark::DoNotOptimize(buf.data());
        return got.ok() ? static_cast<int64_t>(got.value()) : -1;
    });
}

// Keeps the median files/s of each benchmark for the ratio.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.aggregate_name != "median") continue;
            const auto it = r.counters.find("files/s");
            if (it == r.counters.end()) continue;
            if (r.run_name.function_name == "BM_TakenDate") gTakenRate = it->second;
            if (r.run_name.function_name == "BM_OpenAndRead64KiB") gReferenceRate = it->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

BENCHMARK(BM_OpenAndRead64KiB)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_TakenDate)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest = SizeArguments(argc, argv, gFiles, gMegabytes);
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    TheFolder();  // made before timing starts
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (gReferenceRate > 0)
        std::printf("taken / open+read 64 KiB, files per second: %.2f\n", gTakenRate / gReferenceRate);
    benchmark::Shutdown();
    return 0;
}
