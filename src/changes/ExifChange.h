// The "exif" date part: sets the time to the date recorded in the image's metadata.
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

}  // namespace stampra
