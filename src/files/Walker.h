// The walk over one file specification: sub-folders first, then the folder's own entries,
// each handed to the step of the folder mode.
#pragma once
#include <string>

#include "run/RunContext.h"
#include "run/WalkedFolders.h"

namespace stampra {

// folder ends in the platform's separator; mask holds the wildcards. oldest/newest are the
// caller's accumulators (0: nothing seen yet). false when this run walked the folder with this
// mask before: nothing was done.
bool WalkFolder(RunContext& run, const std::string& folder, const std::string& mask,
                FILETIME& oldest, FILETIME& newest);

// After the walk of one specification: the folder modes give the top folder its dates.
void ApplyTopFolderRule(RunContext& run, const std::string& folder, FILETIME oldest, FILETIME newest);

}  // namespace stampra
