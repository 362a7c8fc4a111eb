#include "changes/ExifChange.h"

#include "changes/ExifReader.h"
#include "changes/MediaDates.h"
#include "base/TimeConvert.h"
#include "base/Path.h"
#include "base/Text.h"

namespace stampra {
namespace {

// The file's bytes for the reader; keeps the error of a failed read for the message.
class FileBytes final : public ByteSource {
public:
    explicit FileBytes(ReadableFile& file) : file_(file), size_(file.size()) {}
    uint64_t size() const override { return size_; }
    bool readAt(uint64_t off, void* buf, size_t n, size_t& got) override {
        const Result<size_t> read = file_.readAt(off, buf, n);
        got = read.value();
        error = read.error();
        return read.ok();
    }
    uint32_t error = 0;

private:
    ReadableFile& file_;
    uint64_t size_;
};

// Opens the file and runs read on its bytes; false (with the error line written) when the file
// could not be opened or read.
template <typename Reader>
bool ReadMetadata(RunContext& run, const std::string& filename, Reader read) {
    Result<std::unique_ptr<ReadableFile>> file = run.platform.files().openRead(filename);
    if (!file.ok()) {
        run.reportError("LoadFromGraphic", file.error());
        return false;
    }
    FileBytes bytes(*file.value());
    if (!read(bytes)) {
        run.reportError("LoadFromGraphic", bytes.error);
        return false;
    }
    return true;
}

// No date, or one no file time can hold (a year before 1601): the conversion back rejects it
// with its error line, and no later change may end the run over it.
FieldFlow FlowFor(const SYSTEMTIME& date) {
    FILETIME unused;
    return SystemTimeToFileTime(date, unused) ? FieldFlow::Continue : FieldFlow::NoDate;
}

}  // namespace

void TChangeToExifDate::adviseFilename(const std::string& name) {
    filename = name;
    const std::string& separators = run_.platform.env().pathRules().separators;
    const std::string last = FileNamePart(name, separators);
    const size_t dot = last.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : UpperCase(last.substr(dot));
    extensionSupported = extension == ".JPG" || extension == ".JPEG" || extension == ".JPE" ||
                         extension == ".JFIF" || extension == ".PSD" || extension == ".TIF" ||
                         extension == ".TIFF" || extension == ".WAV" || extension == ".M4A";
}

void TChangeToExifDate::change(SYSTEMTIME& st, bool& hasChanged) {
    flow_ = FieldFlow::Continue;
    if (!extensionSupported) return;
    // A folder named like an image is still a folder: it has no metadata to read.
    if (run_.currentEntry != nullptr && run_.currentEntry->isDirectory()) return;
    ExifResult exif;
    if (!ReadMetadata(run_, filename, [&](ByteSource& bytes) {
            exif = ReadExifDate(bytes);
            return !exif.readFailed;
        })) {
        flow_ = FieldFlow::Leave;
        return;
    }
    st = exif.date;
    hasChanged = true;
    flow_ = FlowFor(exif.date);
}

void TChangeToTakenDate::change(SYSTEMTIME& st, bool& hasChanged) {
    flow_ = FieldFlow::Continue;
    if (run_.currentEntry != nullptr && run_.currentEntry->isDirectory()) return;
    TakenResult taken;
    if (!ReadMetadata(run_, filename, [&](ByteSource& bytes) {
            taken = ReadTakenDate(bytes);
            return !taken.readFailed;
        })) {
        flow_ = FieldFlow::Leave;
        return;
    }
    if (!taken.media) return;
    SYSTEMTIME date = taken.date;
    // A UTC date (videos, photos with their offset) into the time the changes work in.
    if (taken.utc && !run_.settings.utcDates) {
        const Result<SYSTEMTIME> local = run_.platform.clock().utcToLocal(date);
        if (!local.ok()) {
            run_.reportError("SystemTimeToTzSpecificLocalTime", local.error());
            flow_ = FieldFlow::Leave;
            return;
        }
        date = local.value();
    }
    st = date;
    hasChanged = true;
    flow_ = FlowFor(date);
}

}  // namespace stampra
