// The walker's memory across the walks of one run, held by the run's shared state.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Types.h"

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

    void clear() {
        masks.clear();
        folders.clear();
    }
};

}  // namespace stampra
