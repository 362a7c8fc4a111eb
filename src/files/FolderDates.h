// Folder dates taken from the files below each folder, and the file fix.
#pragma once
#include <string>

#include "run/RunContext.h"

namespace stampra {

// Folds a file's times into the accumulators of its folder (every mode).
void FoldFileTimes(FolderMode mode, const EntryRecord& file, FILETIME& oldest, FILETIME& newest);

// After a sub-folder's walk: its folder step in the folder modes, and its values folded into
// the parent's accumulators.
void ApplySubFolderRule(RunContext& run, const std::string& subFolderPath, uint32_t attributes,
                        FILETIME subOldest, FILETIME subNewest, FILETIME& oldest, FILETIME& newest);

// Creation time := modified time when the modified time is the earlier; sets changed then.
void ApplyFileFix(RunContext& run, const std::string& entryPath, EntryRecord& entry, bool& changed);

}  // namespace stampra
