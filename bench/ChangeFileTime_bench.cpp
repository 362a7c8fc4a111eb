// One date field through a typical change list, against the system call that writes the dates
// of a file: the pipeline runs once per field of every entry and must stay far below it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "changes/ChangeTypes.h"
#include "changes/Pipeline.h"
#include "run/RunContext.h"
#include "platform/SystemPlatform.h"

namespace {

using namespace stampra;

// Each pass runs one date through a change list that sets the hour and adds minutes, so the cost
// covers the whole pipeline for one field.
void BM_ChangeFileTime(benchmark::State& state) {
    // Fixes the local time zone so the hour change converts through the same zone wherever the
    // benchmark runs.
    setenv("TZ", "Europe/Berlin", 1);
    auto parts = makeSystemParts(0, nullptr);
    Platform platform = parts.platform();
    RunContext run(platform);
    run.changeList.push_back(std::make_unique<TChangeHour>(run, 10, true));        // hour=10
    run.changeList.push_back(std::make_unique<TChangeAdd>(5 * 600000000LL));       // min=+5
    const FILETIME original{133500000000000000};                                   // 2024
    for (auto _ : state) {
        // Resets the date on every pass, so each call starts from the same value rather than from
        // the previous result.
        FILETIME ft = original;
        bool changed = false;
        ChangeFileTime(run, "/data/photo.jpg", ft, changed);
        // Keeps the result live so the call cannot be dropped as unused.
        benchmark::DoNotOptimize(ft);
    }
}
BENCHMARK(BM_ChangeFileTime);

// The yardstick: one utimensat on a fresh temporary file. The benchmark is skipped with an error
// when no file can be made.
void BM_Utimensat(benchmark::State& state) {
    const char* tmp = std::getenv("TMPDIR");
    // mkstemp rewrites the trailing XXXXXX in place, which is why it gets a writable buffer from a
    // non-const string.
    std::string path = std::string(tmp ? tmp : "/tmp") + "/stampra-bench-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    // Only the name is needed, because utimensat works by path.
    close(fd);
    struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
    for (auto _ : state) {
        // Moves the modified nanoseconds on by 100 each pass, wrapping inside the valid
        // 0..999999999 range: 999999900 becomes 0. Each call therefore writes a different time.
        times[1].tv_nsec = (times[1].tv_nsec + 100) % 1000000000;
        benchmark::DoNotOptimize(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW));
    }
    // Removes the temporary file once timing ends.
    unlink(path.c_str());
}
BENCHMARK(BM_Utimensat);

// Prints the ratio of the two after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Adjusted real time per benchmark name. A later run under the same name overwrites an earlier
    // one.
    std::map<std::string, double> ns;
    void ReportRuns(const std::vector<Run>& runs) override {
        // Records the times before handing on, so the usual table is printed unchanged.
        for (const auto& r : runs) ns[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto pipeline = reporter.ns.find("BM_ChangeFileTime");
    const auto syscall = reporter.ns.find("BM_Utimensat");
    // The ratio is printed only when both benchmarks ran, which a filter could prevent, and the
    // divisor is positive.
    if (pipeline != reporter.ns.end() && syscall != reporter.ns.end() && syscall->second > 0)
        std::printf("ChangeFileTime costs %.3f of one utimensat (%.0f ns against %.0f ns)\n",
                    pipeline->second / syscall->second, pipeline->second, syscall->second);
    benchmark::Shutdown();
    return 0;
}
