#include "changes/ExifChange.h"

#include "changes/ExifReader.h"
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

}  // namespace

void TChangeToExifDate::adviseFilename(const std::string& name) {
    filename = name;
    const std::string& separators = run_.platform.env().pathRules().separators;
    const std::string last = FileNamePart(name, separators);
    const size_t dot = last.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : UpperCase(last.substr(dot));
    extensionSupported = extension == ".JPG" || extension == ".PSD" || extension == ".TIF" ||
                         extension == ".TIFF" || extension == ".WAV" || extension == ".M4A";
}

void TChangeToExifDate::change(SYSTEMTIME& st, bool& hasChanged) {
    flow_ = FieldFlow::Continue;
    if (!extensionSupported) return;
    // A folder named like an image is still a folder: it has no metadata to read.
    if (run_.currentEntry != nullptr && run_.currentEntry->isDirectory()) return;
    Result<std::unique_ptr<ReadableFile>> file = run_.platform.files().openRead(filename);
    if (!file.ok()) {
        run_.reportError("LoadFromGraphic", file.error());
        flow_ = FieldFlow::Leave;
        return;
    }
    FileBytes bytes(*file.value());
    const ExifResult exif = ReadExifDate(bytes);
    if (exif.readFailed) {
        run_.reportError("LoadFromGraphic", bytes.error);
        flow_ = FieldFlow::Leave;
        return;
    }
    st = exif.date;
    hasChanged = true;
    // No date, or one no file time can hold (a year before 1601): the conversion back rejects
    // it with its error line, and no later change may end the run over it.
    FILETIME unused;
    if (!SystemTimeToFileTime(exif.date, unused)) flow_ = FieldFlow::NoDate;
}

}  // namespace stampra
