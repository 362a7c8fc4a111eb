#include "files/Walker.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/Text.h"
#include "files/EntryDates.h"
#include "files/FolderDates.h"
#include "files/Report.h"
#include "base/Wildcard.h"

namespace stampra {
namespace {

struct SubFolder {
    std::string name;
    uint32_t attributes = 0;
    // Its dates when pass 1 met it, before the walk listed it (which may set its last access
    // date); zero where the enumeration gave none.
    FILETIME creation, lastAccess, lastWrite;
};

// One folder on the path being walked. Its sub-folders are read in full by pass 1 before any
// of them is entered, so no enumeration stays open across levels: a deep tree costs one small
// frame per level, not an open handle.
struct Level {
    size_t folderLength = 0;  // the walk's path string up to and including this folder's separator
    std::vector<SubFolder> subFolders;
    size_t nextSub = 0;
    size_t matchFrom = 0;  // where pass 2 looks for the next sub-folder first (same order as pass 1)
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

    // The one entry that a name without wildcards names, looked up by its path: no listing of
    // its folder, and no other entry (a case variant) in its place. false when an earlier
    // specification of this run took it already.
    bool One(const std::string& folder) {
        Level level;
        level.folderLength = folder.size();
        path_ = folder;
        // A restoring line is a run of its own: nothing earlier can have taken its entry.
        if (const Result<FolderId> id = s_.restoring ? Result<FolderId>(Fail(kErrorUnknown)) : files_.folderId(path_);
            id.ok()) {
            level.id = id.value();
            level.hasId = true;
            // Taken by an earlier specification: matched all the same.
            if (Earlier(level.id)) {
                ++run_.tally.reached;
                return false;
            }
            if (const auto it = walked_->folders.find(level.id); it != walked_->folders.end())
                for (const auto& w : it->second) level.earlierMasks.push_back(w.mask);
            if (!level.earlierMasks.empty() && TakenBefore(level, mask_)) {
                ++run_.tally.reached;
                return false;
            }
            walked_->folders[level.id].push_back({maskIndex_, FILETIME{}, FILETIME{}});
        }
        path_ += mask_;
        Result<EntryRecord> found = files_.lookUp(path_);
        if (!found.ok()) {
            if (s_.restoring) NotRestored(run_.platform.env().systemErrorText(found.error()));
            return true;
        }
        entry_ = std::move(found.value());
        Step(level);
        return true;
    }

    void NotRestored(const std::string& reason) {
        run_.consoleWriteLine("Not restored: " + path_ + " - " + reason);
        run_.markFailed();
    }

    bool Run(const std::string& folder, FILETIME& oldest, FILETIME& newest) {
        path_ = folder;
        const Result<FolderId> entered = files_.enterFolder(path_, FolderStep::Top);
        const bool hasTopId = entered.ok();
        const FolderId topId = entered.value();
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
        FolderId previous = top;
        for (int i = 0; i < 512; ++i) {
            up += "..";
            up += separator_;
            const Result<FolderId> id = files_.folderId(up);
            if (!id.ok() || id.value() == previous) break;
            ancestors_.push_back(id.value());
            previous = id.value();
        }
    }

    void EnterSub(const SubFolder& sub) {
        const bool link = (sub.attributes & kAttrReparsePoint) != 0;
        const Result<FolderId> entered = files_.enterFolder(path_, link ? FolderStep::SubLink : FolderStep::Sub);
        if (!entered.ok()) {
            // Listed as a folder, a link now: whatever it leads to is not this tree.
            if (entered.error() == kErrorFolderReplaced) {
                path_.pop_back();
                run_.consoleWriteLine("Error with " + path_ + " - replaced during the walk, not entered");
                run_.markFailed();
            } else if (entered.error() != kErrorFolderGone) {
                // There but not readable: its entries would be left undone unsaid.
                run_.reportError("FindFirstFile", entered.error(), path_);
            }
            FinishSub(FILETIME{}, FILETIME{});
            return;
        }
        const FolderId id = entered.value();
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
        // A folder without sub-folders is read for its own entries right after this pass: the
        // file system may keep this listing for that pass rather than read the folder twice.
        if (auto e = files_.enumerate(path_, "*.*", EnumNeeds::KindOnlyThenTimes); e.ok()) {
            Result<bool> more = false;
            while ((more = e->get()->next(entry_)).ok() && more.value()) {
                if (!entry_.isDirectory() || IsDotEntry(entry_.name) || InList(s_.ignoreDirs, entry_.name)) continue;
                level.subFolders.push_back({std::move(entry_.name), entry_.attributes, entry_.creationTime,
                                            entry_.lastAccessTime, entry_.lastWriteTime});
            }
            level.listError = more.error();
            if (level.listError) run_.reportError("FindNextFile", level.listError, path_);
        } else {
            // A folder that is there but cannot be read: its entries would be left undone unsaid.
            level.listError = e.error();
            run_.reportError("FindFirstFile", level.listError, path_);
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
        auto e = files_.enumerate(path_, mask_, EnumNeeds::Times);
        if (!e.ok()) {
            if (e.error() != level.listError) run_.reportError("FindFirstFile", e.error(), path_);
            return;
        }
        Result<bool> more = false;
        while ((more = e->get()->next(entry_)).ok() && more.value()) Step(level);
        path_.resize(level.folderLength);
        // A folder that stops listing midway would leave entries undone without a word.
        if (const uint32_t error = more.error(); error && error != level.listError)
            run_.reportError("FindNextFile", error, path_);
    }

    // A sub-folder's dates as they were before the walk listed it: a report (or a change
    // relative to its last access date) takes the dates it had, not the ones the walk gave it.
    void TimesBeforeTheWalk(Level& level) {
        const size_t n = level.subFolders.size();
        for (size_t k = 0; k < n; ++k) {
            const size_t i = (level.matchFrom + k) % n;
            const SubFolder& sub = level.subFolders[i];
            if (sub.name != entry_.name) continue;
            level.matchFrom = i + 1;
            if (sub.lastWrite.value == 0) return;
            entry_.creationTime = sub.creation;
            entry_.lastAccessTime = sub.lastAccess;
            entry_.lastWriteTime = sub.lastWrite;
            return;
        }
    }

    // The step of the folder mode for entry_, one of the folder's entries.
    void Step(Level& level) {
        const FolderMode mode = s_.folderMode;
        const bool report = mode == FolderMode::Report;
        if (IsDotEntry(entry_.name)) return;
        ++run_.tally.reached;
        run_.entryWalked();
        if (InList(s_.ignoreFiles, entry_.name) || (s_.ignoreHidden && (entry_.attributes & kAttrHidden))) {
            if (mode == FolderMode::Normal || report) ++run_.tally.ignored;
            return;
        }
        const bool folder = entry_.isDirectory();
        if (folder && (mode == FolderMode::Normal || report)) TimesBeforeTheWalk(level);
        if (!folder) FoldFileTimes(mode, entry_, level.oldest, level.newest);
        if (entry_.attributes & kAttrVolumeLabel) return;
        if (!level.earlierMasks.empty() && TakenBefore(level, entry_.name)) return;
        path_.resize(level.folderLength);
        path_ += entry_.name;
        if (!report && !s_.quiet) run_.stdoutLine(path_);
        if (!folder && (entry_.attributes & kAttrReadOnly) && !s_.changeReadOnly && !report) {
            // A report line that cannot do its job says so.
            if (s_.restoring) {
                NotRestored("read-only (add -READONLY to its line)");
            } else if (mode == FolderMode::Normal) {
                // Its entry line is out already: say it was not changed, even when quiet.
                run_.consoleWriteLine(path_ + "-Skipped - read-only - use option '-readonly' to change");
                ++run_.tally.readOnly;
            }
            return;
        }
        if (report) {
            if (!report_) report_.emplace(run_);
            const uint32_t failures = run_.failures;
            report_->entry(path_, entry_);
            RunTally& t = run_.tally;
            if (run_.failures != failures) ++t.failed;
            else if (s_.onlyFiles != s_.onlyDirs && folder == s_.onlyFiles) ++(folder ? t.notFile : t.notFolder);
            else ++t.changed;
        } else if (mode == FolderMode::Normal) {
            ChangeEntryDates(run_, path_, entry_);
        }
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
    // Without -R, the modes that change or report entries one by one need nothing of the
    // folder but the entry itself; the folder modes look at every sub-folder. A report's line
    // names its entry exactly, wildcard characters included.
    const FolderMode mode = run.settings.folderMode;
    const bool plainName = !IsDotEntry(mask) && mask.find_first_of("*?") == std::string::npos;
    if (run.settings.restoring ||
        (!run.settings.recurse && plainName && (mode == FolderMode::Normal || mode == FolderMode::Report))) {
        oldest = newest = FILETIME{};
        return Walk(run, mask).One(folder);
    }
    return Walk(run, mask).Run(folder, oldest, newest);
}

}  // namespace stampra
