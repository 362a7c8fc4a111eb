// The walk over one file specification: sub-folders first, then the folder's own entries,
// each handed to the step of the folder mode.
#pragma once
#include <string>

#include "driver/RunContext.h"

namespace stampra {

// folder ends in the platform's separator; mask holds the wildcards. oldest/newest are the
// caller's accumulators (0: nothing seen yet).
void WalkFolder(RunContext& run, const std::string& folder, const std::string& mask,
                FILETIME& oldest, FILETIME& newest);

// After the walk of one specification: the folder modes give the top folder its dates.
void ApplyTopFolderRule(RunContext& run, const std::string& folder, FILETIME oldest, FILETIME newest);

}  // namespace stampra
