// The "exif" and "taken" date parts: set the time to the date recorded in the file's metadata.
#pragma once
#include <string>

#include "changes/ChangeTypes.h"
#include "run/RunContext.h"

namespace stampra {

class TChangeToExifDate : public TChange {
public:
    explicit TChangeToExifDate(RunContext& run) : run_(run) {}

    void adviseFilename(const std::string& name) override;
    void change(SYSTEMTIME& st, bool& hasChanged) override;
    FieldFlow flowAfterChange() const override { return flow_; }

    std::string filename;             // the path last advised
    bool extensionSupported = false;  // whether that path names a kind of file we read

private:
    RunContext& run_;
    FieldFlow flow_ = FieldFlow::Continue;  // of the last change call
};

// "taken": the date a photo or video was taken. Every file is opened and its format told by its
// contents; a file that is no image or video keeps its date, and no message is written for it.
class TChangeToTakenDate : public TChange {
public:
    explicit TChangeToTakenDate(RunContext& run) : run_(run) {}

    void adviseFilename(const std::string& name) override { filename = name; }
    void change(SYSTEMTIME& st, bool& hasChanged) override;
    FieldFlow flowAfterChange() const override { return flow_; }

    std::string filename;

private:
    RunContext& run_;
    FieldFlow flow_ = FieldFlow::Continue;
};

}  // namespace stampra
