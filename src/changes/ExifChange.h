// Placeholder for the EXIF date change; the EXIF reader work replaces this file.
#pragma once
#include <string>

#include "changes/ChangeTypes.h"

namespace stampra {

class TChangeToExifDate final : public TChange {
public:
    explicit TChangeToExifDate(RunContext& run);
    void change(SYSTEMTIME& st, bool& hasChanged) override;
    void adviseFilename(const std::string& filename) override;

private:
    RunContext& run_;
    std::string filename_;
};

}  // namespace stampra
