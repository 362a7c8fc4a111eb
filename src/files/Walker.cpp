// Seam: the file-processing work replaces this file.
#include "files/Walker.h"

#include "driver/Error.h"

namespace stampra {

void WalkFolder(RunContext&, const std::string&, const std::string&, FILETIME&, FILETIME&) {
    throw StampraError("Walking folders is not built yet");
}

void ApplyTopFolderRule(RunContext&, const std::string&, FILETIME, FILETIME) {}

}  // namespace stampra
