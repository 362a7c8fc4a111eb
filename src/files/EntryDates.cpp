#include "files/EntryDates.h"

#include "changes/Pipeline.h"
#include "base/Error.h"
#include "files/FolderDates.h"

namespace stampra {
namespace {

constexpr char kCreationUnsupported[] = "Creation dates cannot be set on this system - left unchanged";

// Points currentEntry at the entry for the step and clears it afterwards, errors included.
class CurrentEntry {
public:
    CurrentEntry(RunContext& run, EntryRecord& entry) : run_(run) { run_.currentEntry = &entry; }
    ~CurrentEntry() { run_.currentEntry = nullptr; }
    CurrentEntry(const CurrentEntry&) = delete;
    CurrentEntry& operator=(const CurrentEntry&) = delete;

private:
    RunContext& run_;
};

OpenVariant VariantFor(uint32_t attributes) {
    const bool folder = (attributes & kAttrDirectory) != 0;
    if (attributes & kAttrReparsePoint) return folder ? OpenVariant::ReparseFolder : OpenVariant::ReparseFile;
    return folder ? OpenVariant::Folder : OpenVariant::File;
}

const FILETIME* Given(const FILETIME& t) { return t.value != 0 ? &t : nullptr; }

void SayEntryError(RunContext& run, const std::string& entryPath, const char* what) {
    run.consoleWriteLine("Error with " + entryPath + " - " + what);
    run.failureReported = true;
}

constexpr char kNotKept[] = "the file system cannot hold the new date and keeps another";

void SayCreationUnsupported(RunContext& run) {
    run.failureReported = true;
    if (run.creationUnsupportedReported) return;
    run.creationUnsupportedReported = true;
    run.consoleWriteLine(kCreationUnsupported);
}

}  // namespace

bool RefuseDatesOutOfRange(RunContext& run, const std::string& entryPath, const EntryRecord& entry) {
    if (!IsOutOfRange(entry.creationTime) && !IsOutOfRange(entry.lastAccessTime) && !IsOutOfRange(entry.lastWriteTime))
        return false;
    SayEntryError(run, entryPath, "a date lies before 1601 or after 30828 - left unchanged");
    return true;
}

bool ConfirmChange(RunContext& run) {
    if (!run.settings.confirmEach) return true;
    Console& console = run.platform.console();
    // Without a console no key can ever come: stop before anything is written.
    if (!console.canReadKeys()) throw StampraError("Cannot ask for confirmation: no console");
    run.consoleWrite("Change? Y/N/A for all/Esc: ");
    for (;;) {
        const KeyPress key = console.readKey();
        // A terminal that hung up gives no more keys: as good as Esc, never an endless ask.
        if (key.ended) throw StampraError("Operation aborted");
        switch (key.ch) {
            case 27: throw StampraError("Operation aborted");
            case 'N':
            case 'n': run.consoleWriteLine("No"); return false;
            case 'A':
            case 'a':
                run.consoleWriteLine("Yes");
                run.settings.confirmEach = false;
                return true;
            case 'Y':
            case 'y': run.consoleWriteLine("Yes"); return true;
            default:
                if (key.ch == 0 && !console.canReadKeys())
                    throw StampraError("Cannot ask for confirmation: no console");
                break;
        }
    }
}

void ChangeEntryDates(RunContext& run, const std::string& entryPath, EntryRecord& entry) {
    const RunSettings& s = run.settings;
    if (!(entry.isDirectory() ? s.onlyFiles : s.onlyDirs) && RefuseDatesOutOfRange(run, entryPath, entry)) return;
    const FILETIME enumeratedCreation = entry.creationTime;
    const FILETIME enumeratedAccess = entry.lastAccessTime;
    const FILETIME enumeratedWrite = entry.lastWriteTime;
    bool changed = false;
    {
        CurrentEntry current(run, entry);
        if (s.changeFields & kFieldModified) ChangeFileTime(run, entryPath, entry.lastWriteTime, changed);
        if (s.changeFields & kFieldCreation) ChangeFileTime(run, entryPath, entry.creationTime, changed);
        if (s.changeFields & kFieldLastAccess) ChangeFileTime(run, entryPath, entry.lastAccessTime, changed);
    }
    if (s.fileFix) ApplyFileFix(run, entryPath, entry, changed);

    const bool folder = entry.isDirectory();
    if (folder ? s.onlyFiles : s.onlyDirs) return;
    if (s.preview || !changed) return;

    FileSystem& files = run.platform.files();
    const bool setCreation = files.canSetCreationTime();
    if (!setCreation && entry.creationTime != enumeratedCreation) {
        SayCreationUnsupported(run);
        // Nothing else to write: no prompt for a change that cannot be made.
        if (entry.lastWriteTime == enumeratedWrite && entry.lastAccessTime == enumeratedAccess) return;
    }
    if (!ConfirmChange(run)) return;

    // Setting times needs the right to write attributes (Windows) or ownership (POSIX), not
    // write access to the data: the read-only bit is not lifted here, so no interruption loses it.
    const OpenVariant variant = VariantFor(entry.attributes);
    const Status written = files.setTimes(entryPath, variant, setCreation ? &entry.creationTime : nullptr,
                                          &entry.lastAccessTime, &entry.lastWriteTime);
    if (written) return;
    if (written.error() != kErrorTimeNotKept) {
        run.reportError("SetFileTime", written.error());
        return;
    }
    // The dates it had are ones this file system holds: put them back. The message below says
    // the entry is left unchanged; a failure of this write leaves it as the first one did.
    (void)files.setTimes(entryPath, variant, setCreation ? &enumeratedCreation : nullptr, &enumeratedAccess,
                         &enumeratedWrite);
    SayEntryError(run, entryPath, (std::string(kNotKept) + " - left unchanged").c_str());
}

// The attribute word is not written: a read-only folder keeps its bit, like a read-only file.
void ApplyFolderDates(RunContext& run, const std::string& folderPath, uint32_t /*attributes*/, bool readOnly,
                      bool reparsePoint, FILETIME creation, FILETIME modified) {
    const RunSettings& s = run.settings;
    if (s.onlyFiles) return;
    if (readOnly && !s.changeReadOnly) {
        run.consoleWriteLine(folderPath + "-Skipped - read-only - use option '-readonly' to change");
        return;
    }
    if (!s.quiet) run.stdoutLine(folderPath + " - setting date");
    if (s.preview || !ConfirmChange(run)) return;

    FileSystem& files = run.platform.files();
    // The folder modes only imply a creation date: where it cannot be set, leave it quietly.
    if (!files.canSetCreationTime()) creation = FILETIME{};
    const Status written = files.setTimes(folderPath, reparsePoint ? OpenVariant::ReparseFolder : OpenVariant::Folder,
                                          Given(creation), nullptr, Given(modified));
    if (!written) {
        if (written.error() == kErrorTimeNotKept) SayEntryError(run, folderPath, kNotKept);
        else run.reportError("SetFileTime", written.error());
    }
}

}  // namespace stampra
