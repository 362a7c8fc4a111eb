// The walk over one file specification: sub-folders first, then the folder's own entries,
// each handed to the step of the folder mode.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "driver/RunContext.h"

namespace stampra {

// What the walks of one run have done, so that no folder is walked twice for the same entries
// (two file specifications, links to sibling folders): per folder, each mask it was walked with
// and the dates that walk found for the folder modes.
struct WalkedFolders {
    struct Walk {
        uint32_t mask;  // index into masks
        FILETIME oldest, newest;
    };
    struct IdHash {
        size_t operator()(const FolderId& id) const noexcept {
            return std::hash<uint64_t>()(id.index * 0x9E3779B97F4A7C15ull ^ id.volume);
        }
    };
    std::vector<std::string> masks;  // upper case; "*" for every name
    std::unordered_map<FolderId, std::vector<Walk>, IdHash> folders;
};

// folder ends in the platform's separator; mask holds the wildcards. oldest/newest are the
// caller's accumulators (0: nothing seen yet). false when this run walked the folder with this
// mask before: nothing was done.
bool WalkFolder(RunContext& run, const std::string& folder, const std::string& mask,
                FILETIME& oldest, FILETIME& newest);

// After the walk of one specification: the folder modes give the top folder its dates.
void ApplyTopFolderRule(RunContext& run, const std::string& folder, FILETIME oldest, FILETIME newest);

}  // namespace stampra
