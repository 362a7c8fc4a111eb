// One date field of one entry through the change list, in local time and back.
#pragma once
#include <string>

#include "run/RunContext.h"

namespace stampra {

// Replaces fileTime only when a new value was computed and converted back; sets changed then,
// never clears it. Conversion failures are written as "Error with ..." lines.
void ChangeFileTime(RunContext& run, const std::string& filename, FILETIME& fileTime, bool& changed);

}  // namespace stampra
