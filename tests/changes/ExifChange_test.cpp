/*
 * Checks TChangeToExifDate, the change that replaces a date field with the date recorded inside an
 * image file, against in-memory files and, in one test, the real disk. ImageFiles sits in front of
 * MemPlatform's file system: each test fills its maps, wraps it into a Platform with mem.with and
 * builds a RunContext from that, so the change reads files only through that platform. The images
 * come from the ExifFixtures builders. Tests drive the change directly (adviseFilename, then
 * change), through RunList, or through ChangeFileTime. They check the SYSTEMTIME, the changed
 * flag, the open count and the console text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "changes/ExifChange.h"
#include "changes/ExifFixtures.h"
#include "changes/Pipeline.h"
#include "platform/SystemPlatform.h"
#include "support/Forwarding.h"
#include "support/MemPlatform.h"

namespace stampra::test {
namespace {

using namespace exif;

// Serves byte buffers by path; counts opens; fails opens or reads on request. Every other call
// goes to the in-memory file system.
class ImageFiles final : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    // Contents served by openRead, keyed by the exact path string. File reads the map's buffer in
    // place, so an entry must stay where it is while a file opened on it is in use.
    std::map<std::string, Bytes> files;
    // Checked before files, so a path listed here fails with its code even when it also has
    // contents.
    std::map<std::string, uint32_t> openErrors;
    uint32_t readError = 0;  // every read fails with this when not 0
    // Counts every call, failed ones included; tests use it to show whether a file was opened at
    // all.
    int opens = 0;

    Result<std::unique_ptr<ReadableFile>> openRead(const std::string& path) override {
        ++opens;
        if (auto it = openErrors.find(path); it != openErrors.end()) return Fail(it->second);
        auto it = files.find(path);
        // An unknown path fails with 2, which the tests expect to see reported as system error 2,
        // the same code the disk test gets for a missing file.
        if (it == files.end()) return Fail(2);
        return std::unique_ptr<ReadableFile>(std::make_unique<File>(it->second, readError));
    }

private:
    class File final : public ReadableFile {
    public:
        File(const Bytes& b, uint32_t readError) : b_(b), readError_(readError) {}
        uint64_t size() const override { return b_.size(); }
        Result<size_t> readAt(uint64_t off, void* buf, size_t n) override {
            // Checked before the range, so while readError is set even a read past the end fails.
            if (readError_ != 0) return Fail(readError_);
            // Clamps to what is left: for a 100-byte file, off 90 and n 20 give 10 bytes. An
            // offset at or past the end gives 0, not an error.
            const size_t got = off >= b_.size() ? 0 : static_cast<size_t>(std::min<uint64_t>(n, b_.size() - off));
            if (got != 0) std::memcpy(buf, b_.data() + off, got);
            return got;
        }

    private:
        const Bytes& b_;
        uint32_t readError_;
    };
};

// Tuesday 10 March 2020, 08:00:00.000, in SYSTEMTIME field order (year, month, day of week, day,
// hour, minute, second, milliseconds); the date every case starts from.
const SYSTEMTIME kOld{2020, 3, 2, 10, 8, 0, 0, 0};
// What the camera fixtures record: kShotText gives the date and seconds, and the SubSec value
// "250" gives the milliseconds.
const SYSTEMTIME kShot{2015, 6, 1, 1, 12, 30, 45, 250};  // a Monday
const char* const kShotText = "2015:06:01 12:30:45";

// One date field through the list as the pipeline runs it: each object is advised of the path
// right before its change.
bool RunList(RunContext& run, const std::string& path, SYSTEMTIME& st) {
    // Set by any change in the list; the loop never stops early, unlike ChangeFileTime.
    bool hasChanged = false;
    for (auto& c : run.changeList) {
        c->adviseFilename(path);
        c->change(st, hasChanged);
    }
    return hasChanged;
}

// Stands in for hour=+1, which shifts the local time by an hour.
class AddOneHour final : public TChange {
public:
    void change(SYSTEMTIME& st, bool& hasChanged) override {
        // No carry into the day; the inputs used here start at 8 or 10 o'clock.
        ++st.wHour;
        hasChanged = true;
    }
};

struct ExtensionCase {
    const char* path;
    bool supported;
};

TEST(TChangeToExifDate, SupportsSixExtensionsOfTheLastPathComponent) {
    MemPlatform mem;
    ImageFiles images{mem.memFiles};
    Platform p = mem.with(images);
    RunContext run(p);
    TChangeToExifDate c(run);
    // Matching ignores case and looks only past the last separator. "PHOTO.JPEG", a trailing
    // space, ".bak" after ".jpg" and a ".jpg" folder are rejected, while a name that is only
    // ".jpg" is accepted.
    for (const ExtensionCase& e : {ExtensionCase{"/photos/PHOTO.JPG", true}, {"photo.jpg", true}, {"a.Psd", true},
                                   {"scan.tif", true}, {"scan.TIFF", true}, {"/x/SOUND.WAV", true}, {"a.m4a", true},
                                   {"PHOTO.JPEG", false}, {"NOTES.TXT", false}, {"photo.jpg.bak", false},
                                   {"/holiday.jpg/readme", false}, {"/photos/jpg", false}, {".jpg", true},
                                   {"photo.jpg ", false}, {"", false}}) {
        c.adviseFilename(e.path);
        EXPECT_EQ(c.extensionSupported, e.supported) << e.path;
        // The path is kept verbatim whatever its extension.
        EXPECT_EQ(c.filename, e.path);
    }
    // Windows paths end their folder part at "\" or ":".
    mem.memEnv.rules.separators = "\\:";
    // With these separators "C:photo.jpg" ends at the colon with "photo.jpg", and "C:\\dir.jpg\\"
    // has an empty last component.
    for (const ExtensionCase& e : {ExtensionCase{"C:\\a.jpg\\file", false}, {"C:photo.jpg", true},
                                   {"D:\\x.y\\PIC.TIF", true}, {"C:\\dir.jpg\\", false}}) {
        c.adviseFilename(e.path);
        EXPECT_EQ(c.extensionSupported, e.supported) << e.path;
    }
}

struct ChangeCase {
    const char* name;
    std::string path;
    Bytes file;
    bool changes;
    SYSTEMTIME result;
};

TEST(TChangeToExifDate, ChangeSetsTheRecordedDateOrTheZeroDate) {
    // Three cases share these bytes, so only the extension decides whether they are read.
    const Bytes photo = Jpeg({Jfif(), ExifApp1(CameraTiff(kShotText, "250"))});
    // Each case starts from kOld. An unsupported extension leaves the date and the flag alone. Any
    // supported file is opened once, and one without a readable date (a PNG, a WAV, a zero date, a
    // JPEG cut to 40 bytes) gets the all-zero SYSTEMTIME with the flag set.
    const ChangeCase cases[] = {
        {"jpeg", "/p/PHOTO.JPG", photo, true, kShot},
        {"photoshop", "/p/a.psd", Psd({PsdResource(1058, "", CameraTiff(kShotText, "250", true))}), true, kShot},
        {"tiff", "/p/a.tiff", CameraTiff(kShotText, "250"), true, kShot},
        {"JPEG extension not read", "/p/PHOTO.JPEG", photo, false, kOld},
        {"text file", "/p/NOTES.TXT", photo, false, kOld},
        {"png named .JPG", "/p/SCAN.JPG", Png(CameraTiff(kShotText)), true, SYSTEMTIME{}},
        {"wav", "/p/SOUND.WAV", Wav(), true, SYSTEMTIME{}},
        {"zero date", "/p/b.jpg", Jpeg({ExifApp1(CameraTiff("0000:00:00 00:00:00"))}), true, SYSTEMTIME{}},
        {"damaged", "/p/c.jpg", Bytes(photo.begin(), photo.begin() + 40), true, SYSTEMTIME{}},
    };
    for (const ChangeCase& k : cases) {
        // A fresh platform per case, so the open count and console text start empty.
        MemPlatform mem;
        ImageFiles images{mem.memFiles};
        Platform p = mem.with(images);
        images.files[k.path] = k.file;
        RunContext run(p);
        TChangeToExifDate c(run);
        SYSTEMTIME st = kOld;
        bool hasChanged = false;
        c.adviseFilename(k.path);
        c.change(st, hasChanged);
        EXPECT_EQ(hasChanged, k.changes) << k.name;
        EXPECT_EQ(st, k.result) << k.name;
        EXPECT_EQ(images.opens, k.changes ? 1 : 0) << k.name;
        // No case writes to the console or marks the run as failed, not even the damaged file.
        EXPECT_EQ(mem.memConsole.consoleText, "") << k.name;
        EXPECT_FALSE(run.failureReported) << k.name;
    }
}

TEST(TChangeToExifDate, UnreadableImageIsReportedAndTheRunGoesOn) {
    MemPlatform mem;
    ImageFiles images{mem.memFiles};
    Platform p = mem.with(images);
    images.files["/p/ok.jpg"] = Jpeg({ExifApp1(CameraTiff(kShotText, "250"))});
    images.openErrors["/p/locked.jpg"] = 32;
    RunContext run(p);
    // The one change object serves every path below, so a failure must not stop it from reading
    // the next file.
    run.changeList.push_back(std::make_unique<TChangeToExifDate>(run));

    SYSTEMTIME st = kOld;
    EXPECT_FALSE(RunList(run, "/p/locked.jpg", st));
    EXPECT_EQ(st, kOld);
    EXPECT_FALSE(RunList(run, "/p/missing.jpg", st));
    EXPECT_EQ(st, kOld);
    // One message per failed open, each followed by an empty line. The change keeps kOld and
    // reports false rather than setting the zero date.
    EXPECT_EQ(mem.memConsole.consoleText,
              "Error with LoadFromGraphic - system error 32\n\nError with LoadFromGraphic - system error 2\n\n");
    // Set by the failed opens and still set afterwards.
    EXPECT_TRUE(run.failureReported);

    // After the failures, the same object still reads a good file.
    EXPECT_TRUE(RunList(run, "/p/ok.jpg", st));
    EXPECT_EQ(st, kShot);

    // A read that fails after the open is reported the same way.
    images.readError = 5;
    // Reset because the previous call wrote kShot into st.
    st = kOld;
    mem.memConsole.consoleText.clear();
    EXPECT_FALSE(RunList(run, "/p/ok.jpg", st));
    EXPECT_EQ(st, kOld);
    EXPECT_EQ(mem.memConsole.consoleText, "Error with LoadFromGraphic - system error 5\n\n");
}

TEST(TChangeToExifDate, FolderNamedLikeAnImageIsLeftAlone) {
    MemPlatform mem;
    ImageFiles images{mem.memFiles};
    Platform p = mem.with(images);
    images.openErrors["/p/holiday.jpg"] = 5;
    RunContext run(p);
    EntryRecord folder;
    folder.name = "holiday.jpg";
    folder.attributes = kAttrDirectory;
    // The run's current entry marks this path as a folder, so the change skips it: the open error
    // set above is never reached and nothing is printed.
    run.currentEntry = &folder;
    run.changeList.push_back(std::make_unique<TChangeToExifDate>(run));
    SYSTEMTIME st = kOld;
    EXPECT_FALSE(RunList(run, "/p/holiday.jpg", st));
    EXPECT_EQ(st, kOld);
    EXPECT_EQ(images.opens, 0);
    EXPECT_EQ(mem.memConsole.consoleText, "");
}

TEST(TChangeToExifDate, InTheChangeList) {
    MemPlatform mem;
    ImageFiles images{mem.memFiles};
    Platform p = mem.with(images);
    images.files["/p/PHOTO.JPG"] = Jpeg({ExifApp1(CameraTiff("2015:06:01 10:00:00"))});
    // The same bytes under an extension the change does not read.
    images.files["/p/PHOTO.JPEG"] = images.files["/p/PHOTO.JPG"];
    RunContext run(p);
    run.changeList.push_back(std::make_unique<TChangeToExifDate>(run));
    // AddOneHour runs after the EXIF change, so it shifts the date read from the image: 10:00 in
    // the file becomes 11:00.
    run.changeList.push_back(std::make_unique<AddOneHour>());

    // The shift works on the date taken from the image.
    SYSTEMTIME st = kOld;
    EXPECT_TRUE(RunList(run, "/p/PHOTO.JPG", st));
    EXPECT_EQ(st, (SYSTEMTIME{2015, 6, 1, 1, 11, 0, 0, 0}));

    // Other date parts still apply to an image the EXIF part does not read.
    st = kOld;
    const int opensBefore = images.opens;
    // The EXIF change leaves kOld alone without opening the file; the later change still moves
    // 08:00 to 09:00 and sets the flag.
    EXPECT_TRUE(RunList(run, "/p/PHOTO.JPEG", st));
    EXPECT_EQ(st, (SYSTEMTIME{2020, 3, 2, 10, 9, 0, 0, 0}));
    EXPECT_EQ(images.opens, opensBefore);

    // Every selected field reads the image again: nothing is kept between calls.
    images.opens = 0;
    // Three runs stand in for three date fields of the same file.
    for (int field = 0; field < 3; ++field) {
        st = kOld;
        RunList(run, "/p/PHOTO.JPG", st);
    }
    EXPECT_EQ(images.opens, 3);
}

// A photo without a usable date, or one that cannot be read, must not end a run over many
// photos nor have a later shift applied to its old date.
TEST(TChangeToExifDate, PhotoWithoutDateStopsTheListForThatFieldOnly) {
    // One hour in FILETIME units of 100 ns: 3600 seconds times 10,000,000.
    constexpr int64_t kHour = 36000000000;
    MemPlatform mem;
    ImageFiles images{mem.memFiles};
    Platform p = mem.with(images);
    images.files["/p/ok.jpg"] = Jpeg({ExifApp1(CameraTiff("2015:06:01 10:00:00"))});
    images.files["/p/scan.jpg"] = Png(CameraTiff(kShotText));
    // The first 40 bytes of ok.jpg, cut off before its date.
    images.files["/p/cut.jpg"] = Bytes(images.files["/p/ok.jpg"].begin(), images.files["/p/ok.jpg"].begin() + 40);
    // A recorded year before 1601, where FILETIME begins.
    images.files["/p/old.jpg"] = Jpeg({ExifApp1(CameraTiff("1600:12:31 23:00:00"))});
    images.openErrors["/p/locked.jpg"] = 32;
    RunContext run(p);
    run.changeList.push_back(std::make_unique<TChangeAdd>(kHour));  // a change before the EXIF part
    run.changeList.push_back(std::make_unique<TChangeToExifDate>(run));
    run.changeList.push_back(std::make_unique<TChangeAdd>(kHour));  // hour=+1 after it

    // kOld as a FILETIME, the value every failing case must leave in place.
    FILETIME old;
    ASSERT_TRUE(SystemTimeToFileTime(kOld, old));
    struct Case {
        const char* path;
        const char* console;
    };
    // PNG, cut and pre-1601 files are reported from TzSpecificLocalTimeToSystemTime, and the
    // locked file at its open. In each case ft keeps its old value, changed stays false and
    // nothing throws, so the run can go on to the next photo.
    for (const Case& k : {Case{"/p/scan.jpg", "Error with TzSpecificLocalTimeToSystemTime - system error 87\n\n"},
                          Case{"/p/cut.jpg", "Error with TzSpecificLocalTimeToSystemTime - system error 87\n\n"},
                          Case{"/p/old.jpg", "Error with TzSpecificLocalTimeToSystemTime - system error 87\n\n"},
                          Case{"/p/locked.jpg", "Error with LoadFromGraphic - system error 32\n\n"}}) {
        mem.memConsole.consoleText.clear();
        FILETIME ft = old;
        bool changed = false;
        EXPECT_NO_THROW(ChangeFileTime(run, k.path, ft, changed)) << k.path;
        EXPECT_EQ(ft, old) << k.path;
        EXPECT_FALSE(changed) << k.path;
        EXPECT_EQ(mem.memConsole.consoleText, k.console) << k.path;
    }

    // The next photo gets its date, shifted.
    FILETIME ft = old;
    bool changed = false;
    // The hour added before the EXIF change is overwritten by the image's date; only the one after
    // it shows, so 10:00 becomes 11:00.
    ChangeFileTime(run, "/p/ok.jpg", ft, changed);
    SYSTEMTIME st;
    ASSERT_TRUE(FileTimeToSystemTime(ft, st));
    EXPECT_TRUE(changed);
    EXPECT_EQ(st, (SYSTEMTIME{2015, 6, 1, 1, 11, 0, 0, 0}));
}

// The real file system: a file on disk is opened, read and closed.
TEST(TChangeToExifDate, ReadsImagesOnDisk) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("stampra-exif-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(dir);
    // A non-ASCII name checks that the UTF-8 path string reaches the disk intact.
    const fs::path image = dir / fs::path(u8"f\u00F6t\u00F3.jpg");
    {
        // 100000 scan bytes make the file far larger than the metadata in front of the frame.
        const Bytes b = Jpeg({ExifApp1(CameraTiff(kShotText, "250"))}, 100000);
        std::ofstream out(image, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    // A real folder with an image extension.
    fs::create_directories(dir / "folder.jpg");
    char program[] = "stampra";
    char* argv[] = {program, nullptr};
    auto system = makeSystemParts(1, argv);
    MemPlatform mem;
    // Files go to the disk through the system parts, while console text still lands in mem.
    Platform p = mem.with(*system.files);
    RunContext run(p);
    run.changeList.push_back(std::make_unique<TChangeToExifDate>(run));
    // Copies the UTF-8 bytes of the path unchanged into a std::string.
    const auto utf8 = [](const fs::path& path) {
        const std::u8string s = path.u8string();
        return std::string(s.begin(), s.end());
    };

    SYSTEMTIME st = kOld;
    EXPECT_TRUE(RunList(run, utf8(image), st));
    EXPECT_EQ(st, kShot);
    EXPECT_EQ(mem.memConsole.consoleText, "");

    // Opened without an entry record, a folder or a missing file is an error, never a date.
    st = kOld;
    // No currentEntry is set here, so unlike the in-memory folder test the folder is opened and
    // the failure is reported.
    EXPECT_FALSE(RunList(run, utf8(dir / "folder.jpg"), st));
    EXPECT_FALSE(RunList(run, utf8(dir / "missing.jpg"), st));
    EXPECT_EQ(st, kOld);
    // The folder's error code is not fixed by the test; the missing file's is 2.
    EXPECT_NE(mem.memConsole.consoleText.find("Error with LoadFromGraphic - "), std::string::npos);
    EXPECT_NE(mem.memConsole.consoleText.find("\nError with LoadFromGraphic - system error 2\n"), std::string::npos);
#ifdef _WIN32
    // Readers share the file with readers only: one that someone is writing is not read.
    {
        // Holds the image open for writing while the change tries to read it.
        std::ofstream writer(image, std::ios::binary | std::ios::app);
        mem.memConsole.consoleText.clear();
        EXPECT_FALSE(RunList(run, utf8(image), st));
        EXPECT_EQ(mem.memConsole.consoleText, "Error with LoadFromGraphic - system error 32\n\n");  // sharing violation
    }
#endif
    // Removes the image and folders made above.
    fs::remove_all(dir);
}

}  // namespace
}  // namespace stampra::test
