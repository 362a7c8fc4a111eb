#include "files/FolderDates.h"

#include "files/EntryDates.h"
#include "files/Walker.h"

namespace stampra {
namespace {

// File times compare as signed 64-bit values; 0 in an accumulator means nothing seen yet.
bool Earlier(FILETIME a, FILETIME b) { return static_cast<int64_t>(a.value) < static_cast<int64_t>(b.value); }

void FoldOldest(FILETIME t, FILETIME& oldest) {
    if (t.value != 0 && (oldest.value == 0 || Earlier(t, oldest))) oldest = t;
}

void FoldNewest(FILETIME t, FILETIME& newest) {
    if (t.value != 0 && (newest.value == 0 || Earlier(newest, t))) newest = t;
}

}  // namespace

void FoldFileTimes(FolderMode mode, const EntryRecord& file, FILETIME& oldest, FILETIME& newest) {
    const FILETIME t = mode == FolderMode::DirFix ? file.creationTime : file.lastWriteTime;
    // A date no FILETIME holds says nothing about the folder's age.
    if (IsOutOfRange(t) || IsOutOfRange(file.lastWriteTime)) return;
    if (oldest.value == 0 || Earlier(t, oldest)) oldest = t;
    if (newest.value == 0 || Earlier(newest, file.lastWriteTime)) newest = file.lastWriteTime;
}

void ApplySubFolderRule(RunContext& run, const std::string& subFolderPath, uint32_t attributes,
                        FILETIME subOldest, FILETIME subNewest, FILETIME& oldest, FILETIME& newest) {
    const bool readOnly = (attributes & kAttrReadOnly) != 0;
    const bool reparse = (attributes & kAttrReparsePoint) != 0;
    switch (run.settings.folderMode) {
        case FolderMode::DirOldest:
            if (subOldest.value != 0)
                ApplyFolderDates(run, subFolderPath, attributes, readOnly, reparse, subOldest, subOldest);
            FoldOldest(subOldest, oldest);
            break;
        case FolderMode::DirNewest:
            if (subNewest.value != 0)
                ApplyFolderDates(run, subFolderPath, attributes, readOnly, reparse, subNewest, subNewest);
            FoldNewest(subNewest, newest);
            break;
        case FolderMode::DirFix:
            ApplyFolderDates(run, subFolderPath, attributes, readOnly, reparse, subOldest, subNewest);
            FoldNewest(subNewest, newest);
            FoldOldest(subOldest, oldest);
            break;
        case FolderMode::Normal:
        case FolderMode::Report:
            break;
    }
}

void ApplyTopFolderRule(RunContext& run, const std::string& folder, FILETIME oldest, FILETIME newest) {
    switch (run.settings.folderMode) {
        case FolderMode::DirOldest:
            if (oldest.value != 0) ApplyFolderDates(run, folder, 0, false, false, oldest, oldest);
            break;
        case FolderMode::DirNewest:
            if (newest.value != 0) ApplyFolderDates(run, folder, 0, false, false, newest, newest);
            break;
        case FolderMode::DirFix:
            ApplyFolderDates(run, folder, 0, false, false, oldest, newest);
            break;
        case FolderMode::Normal:
        case FolderMode::Report:
            break;
    }
}

void ApplyFileFix(RunContext& run, const std::string& entryPath, EntryRecord& entry, bool& changed) {
    // Compared as unsigned, like CompareFileTime.
    if (entry.lastWriteTime.value >= entry.creationTime.value) return;
    entry.creationTime = entry.lastWriteTime;
    changed = true;
    if (!run.settings.quiet) run.stdoutLine("Fixing file create date - " + entryPath);
}

}  // namespace stampra
