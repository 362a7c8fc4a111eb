// Seam: the date-changes work replaces this file.
#include "changes/Pipeline.h"

namespace stampra {

void ChangeFileTime(RunContext&, const std::string&, FILETIME&, bool&) {}

}  // namespace stampra
