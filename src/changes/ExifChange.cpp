// Placeholder for the EXIF date change; the EXIF reader work replaces this file.
#include "changes/ExifChange.h"

namespace stampra {

TChangeToExifDate::TChangeToExifDate(RunContext& run) : run_(run) { (void)run_; }
void TChangeToExifDate::change(SYSTEMTIME&, bool&) {}
void TChangeToExifDate::adviseFilename(const std::string& filename) { filename_ = filename; }

}  // namespace stampra
