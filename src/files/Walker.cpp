#include "files/Walker.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "commandline/Text.h"
#include "files/EntryDates.h"
#include "files/FolderDates.h"
#include "files/Report.h"
#include "files/Wildcard.h"

namespace stampra {
namespace {

struct SubFolder {
    std::string name;
    uint32_t attributes = 0;
};

// One folder on the path being walked. Its sub-folders are read in full by pass 1 before any
// of them is entered, so no enumeration stays open across levels: a deep tree costs one small
// frame per level, not an open handle.
struct Level {
    size_t folderLength = 0;  // the walk's path string up to and including this folder's separator
    std::vector<SubFolder> subFolders;
    size_t nextSub = 0;
    FILETIME oldest, newest;
    bool hasId = false;
    FolderId id;
    uint32_t listError = 0;  // what ended pass 1 early, so that pass 2 does not say it again
    std::vector<uint32_t> earlierMasks;  // masks this folder was walked with before in the run
};

bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

// Whole names, letter case ignored. ASCII names are compared in place: this runs for every entry.
bool InList(const std::vector<std::string>& list, const std::string& name) {
    if (list.empty()) return false;
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; });
    if (!ascii) return std::find(list.begin(), list.end(), UpperCase(name)) != list.end();
    return std::any_of(list.begin(), list.end(), [&](const std::string& item) {
        return item.size() == name.size() && std::equal(name.begin(), name.end(), item.begin(), [](char a, char b) {
                   return (a >= 'a' && a <= 'z' ? a - 32 : a) == b;
               });
    });
}

class Walk {
public:
    Walk(RunContext& run, const std::string& mask)
        : run_(run), s_(run.settings), files_(run.platform.files()), mask_(mask) {
        separator_ = run.platform.env().pathRules().separator;
        if (!run.walkedFolders) run.walkedFolders = std::make_unique<WalkedFolders>();
        walked_ = run.walkedFolders.get();
        maskIndex_ = MaskIndex(mask);
    }

    bool Run(const std::string& folder, FILETIME& oldest, FILETIME& newest) {
        path_ = folder;
        FolderId topId;
        uint32_t error = 0;
        const bool hasTopId = files_.enterFolder(path_, FolderStep::Top, topId, error);
        // Walked before with this mask, its subtree too: every entry here has had its change.
        if (hasTopId && Earlier(topId)) return false;
        if (hasTopId && s_.recurse) CollectAncestors(topId);
        Enter(oldest, newest, hasTopId, topId);
        while (!levels_.empty()) {
            Level& level = levels_.back();
            if (level.nextSub < level.subFolders.size()) {
                const SubFolder& sub = level.subFolders[level.nextSub];
                path_.resize(level.folderLength);
                path_ += sub.name;
                path_ += separator_;
                if (s_.recurse) EnterSub(sub);
                else FinishSub(FILETIME{}, FILETIME{});
                continue;
            }
            path_.resize(level.folderLength);
            OwnEntries(level);
            const Level done = std::move(levels_.back());
            levels_.pop_back();
            if (done.hasId) walked_->folders[done.id].push_back({maskIndex_, done.oldest, done.newest});
            if (levels_.empty()) {
                oldest = done.oldest;
                newest = done.newest;
            } else {
                FinishSub(done.oldest, done.newest);
            }
        }
        return true;
    }

private:
    // Masks are kept once each, in the form that compares equal for the same names.
    uint32_t MaskIndex(const std::string& mask) {
        const std::string key = MatchesEveryName(mask) ? std::string("*") : UpperCase(mask);
        auto& masks = walked_->masks;
        const auto it = std::find(masks.begin(), masks.end(), key);
        if (it != masks.end()) return static_cast<uint32_t>(it - masks.begin());
        masks.push_back(key);
        return static_cast<uint32_t>(masks.size() - 1);
    }

    // The earlier walk of this folder with this mask, if there was one.
    const WalkedFolders::Walk* Earlier(const FolderId& id) const {
        const auto it = walked_->folders.find(id);
        if (it == walked_->folders.end()) return nullptr;
        for (const auto& w : it->second)
            if (w.mask == maskIndex_) return &w;
        return nullptr;
    }

    // The folders above the top hold the whole tree: a link to one of them is a loop, however
    // far up (a link to "/" would walk the system).
    void CollectAncestors(const FolderId& top) {
        std::string up = path_;
        FolderId previous = top, id;
        for (int i = 0; i < 512; ++i) {
            up += "..";
            up += separator_;
            if (!files_.folderId(up, id) || id == previous) break;
            ancestors_.push_back(id);
            previous = id;
        }
    }

    void EnterSub(const SubFolder& sub) {
        const bool link = (sub.attributes & kAttrReparsePoint) != 0;
        FolderId id;
        uint32_t error = 0;
        if (!files_.enterFolder(path_, link ? FolderStep::SubLink : FolderStep::Sub, id, error)) {
            // Listed as a folder, a link now: whatever it leads to is not this tree.
            if (error == kErrorFolderReplaced) {
                path_.pop_back();
                run_.consoleWriteLine("Error with " + path_ + " - replaced during the walk, not entered");
                run_.failureReported = true;
            }
            FinishSub(FILETIME{}, FILETIME{});
            return;
        }
        if (OnPath(id)) {
            FinishSub(FILETIME{}, FILETIME{});
        } else if (const WalkedFolders::Walk* w = Earlier(id)) {
            // Reached again (a link to a sibling): its entries had their change; its dates stand.
            FinishSub(w->oldest, w->newest);
        } else {
            Enter(FILETIME{}, FILETIME{}, true, id);
        }
    }

    // Starts the folder at path_: pass 1 lists its sub-folders.
    void Enter(FILETIME oldest, FILETIME newest, bool hasId, FolderId id) {
        Level level;
        level.folderLength = path_.size();
        level.oldest = oldest;
        level.newest = newest;
        level.hasId = hasId;
        level.id = id;
        if (hasId) {
            // Entries an earlier mask took here had their change then.
            if (const auto it = walked_->folders.find(id); it != walked_->folders.end())
                for (const auto& w : it->second) level.earlierMasks.push_back(w.mask);
        }
        if (auto e = files_.enumerate(path_, "*.*", EnumNeeds::KindOnly)) {
            while (e->next(entry_)) {
                if (!entry_.isDirectory() || IsDotEntry(entry_.name) || InList(s_.ignoreDirs, entry_.name)) continue;
                level.subFolders.push_back({std::move(entry_.name), entry_.attributes});
            }
            level.listError = e->error();
            if (level.listError) run_.reportError("FindNextFile", level.listError, path_);
        }
        levels_.push_back(std::move(level));
    }

    // A link that leads back to a folder already being walked, or above it, would repeat the
    // walk forever.
    bool OnPath(const FolderId& id) const {
        return std::any_of(levels_.begin(), levels_.end(), [&](const Level& l) { return l.hasId && l.id == id; }) ||
               std::find(ancestors_.begin(), ancestors_.end(), id) != ancestors_.end();
    }

    bool TakenBefore(const Level& level, const std::string& name) const {
        return std::any_of(level.earlierMasks.begin(), level.earlierMasks.end(),
                           [&](uint32_t m) { return MatchesWildcard(name, walked_->masks[m]); });
    }

    // After a sub-folder's subtree (or instead of it): the folder step, values to the parent.
    void FinishSub(FILETIME subOldest, FILETIME subNewest) {
        Level& level = levels_.back();
        const SubFolder& sub = level.subFolders[level.nextSub];
        path_.resize(level.folderLength);
        path_ += sub.name;
        ApplySubFolderRule(run_, path_, sub.attributes, subOldest, subNewest, level.oldest, level.newest);
        ++level.nextSub;
    }

    // Pass 2: the entries that match the mask.
    void OwnEntries(Level& level) {
        const FolderMode mode = s_.folderMode;
        const bool report = mode == FolderMode::Report;
        auto e = files_.enumerate(path_, mask_, EnumNeeds::Times);
        if (!e) return;
        while (e->next(entry_)) {
            if (IsDotEntry(entry_.name) || InList(s_.ignoreFiles, entry_.name)) continue;
            if (s_.ignoreHidden && (entry_.attributes & kAttrHidden)) continue;
            const bool folder = entry_.isDirectory();
            if (!folder) FoldFileTimes(mode, entry_, level.oldest, level.newest);
            if (entry_.attributes & kAttrVolumeLabel) continue;
            if (!level.earlierMasks.empty() && TakenBefore(level, entry_.name)) continue;
            path_.resize(level.folderLength);
            path_ += entry_.name;
            if (!report && !s_.quiet) run_.stdoutLine(path_);
            if (!folder && (entry_.attributes & kAttrReadOnly) && !s_.changeReadOnly && !report) continue;
            if (report) {
                if (!report_) report_.emplace(run_);
                report_->entry(path_, entry_);
            } else if (mode == FolderMode::Normal) {
                ChangeEntryDates(run_, path_, entry_);
            }
        }
        path_.resize(level.folderLength);
        // A folder that stops listing midway would leave entries undone without a word.
        if (const uint32_t error = e->error(); error && error != level.listError)
            run_.reportError("FindNextFile", error, path_);
    }

    RunContext& run_;
    const RunSettings& s_;
    FileSystem& files_;
    const std::string& mask_;
    char separator_;
    WalkedFolders* walked_;
    uint32_t maskIndex_;
    std::string path_;        // the folder or entry in hand
    EntryRecord entry_;       // the record of the entry in hand
    std::vector<Level> levels_;
    std::vector<FolderId> ancestors_;
    std::optional<DateReport> report_;
};

}  // namespace

bool WalkFolder(RunContext& run, const std::string& folder, const std::string& mask, FILETIME& oldest,
                FILETIME& newest) {
    return Walk(run, mask).Run(folder, oldest, newest);
}

}  // namespace stampra
