// Writes the photo and video fixtures as files, for the reference reader's check of them and
// for the fuzz targets' seeds. Both are skipped unless their variable names a folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "changes/MediaFixtures.h"

namespace stampra::test {
namespace {

using namespace exif;

void WriteFile(const std::filesystem::path& path, const Bytes& b) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    ASSERT_TRUE(out.good()) << path;
}

// STAMPRA_WRITE_MEDIA_FIXTURES=<folder>: each sample as <name>.<ext>, with <name>.expect
// holding the lines the reference reader must show, and <name>.taken the date taken as
// "local|utc YYYY-MM-DD HH:MM:SS.mmm" (or "none").
TEST(MediaFixtures, WriteWhenAsked) {
    const char* dir = std::getenv("STAMPRA_WRITE_MEDIA_FIXTURES");
    if (dir == nullptr) GTEST_SKIP();
    for (const Sample& s : MediaSamples()) {
        const std::filesystem::path base = std::filesystem::path(dir) / s.name;
        WriteFile(base.string() + "." + s.ext, s.bytes);
        std::string expect;
        for (const std::string& line : s.exiftool) expect += line + "\n";
        WriteFile(base.string() + ".expect", Text(expect));
        const SYSTEMTIME& d = s.taken.date;
        char taken[64] = "none";
        if (d.wYear != 0)
            std::snprintf(taken, sizeof taken, "%s %04u-%02u-%02u %02u:%02u:%02u.%03u", s.taken.utc ? "utc" : "local",
                          d.wYear, d.wMonth, d.wDay, d.wHour, d.wMinute, d.wSecond, d.wMilliseconds);
        WriteFile(base.string() + ".taken", Text(std::string(taken) + "\n"));
    }
}

// STAMPRA_WRITE_MEDIA_SEEDS=<folder>: the samples of each container, and each cut in half, in
// one sub-folder per fuzz target; with fuzz/corpus as the folder, the test command finds the
// seeds of jpeg_fuzz, tiff_fuzz, isomedia_fuzz and pngwebp_fuzz there.
TEST(MediaFixtures, WriteFuzzSeedsWhenAsked) {
    const char* dir = std::getenv("STAMPRA_WRITE_MEDIA_SEEDS");
    if (dir == nullptr) GTEST_SKIP();
    const char* const folders[] = {"jpeg", "tiff", "isomedia", "pngwebp"};
    for (const char* f : folders) std::filesystem::create_directories(std::filesystem::path(dir) / f);
    for (const Sample& s : MediaSamples()) {
        const std::filesystem::path base = std::filesystem::path(dir) / folders[static_cast<int>(s.container)] / s.name;
        WriteFile(base, s.bytes);
        WriteFile(base.string() + "-half", Bytes(s.bytes.begin(), s.bytes.begin() + s.bytes.size() / 2));
    }
}

}  // namespace
}  // namespace stampra::test
