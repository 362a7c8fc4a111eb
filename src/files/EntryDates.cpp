#include "files/EntryDates.h"

#include "changes/ChangeTypes.h"
#include "changes/Pipeline.h"
#include "base/Error.h"
#include "files/FolderDates.h"
#include "files/Report.h"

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
    run.markFailed();
}

constexpr char kNotKept[] = "the file system cannot hold the new date and keeps another";

void SayCreationUnsupported(RunContext& run) {
    run.markFailed();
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

namespace {

enum class EntryOutcome { Changed, SameDate, AnsweredNo, NotFile, NotFolder, Failed };

// The date fields in the order they are changed and shown.
struct DateField {
    int32_t bit;
    const char* name;       // as the lines about the entry name it
    FILETIME EntryRecord::*time;
};
constexpr DateField kDateFields[] = {{kFieldModified, "modified", &EntryRecord::lastWriteTime},
                                     {kFieldCreation, "creation", &EntryRecord::creationTime},
                                     {kFieldLastAccess, "last access", &EntryRecord::lastAccessTime}};

// The line after an error line that names the entry, says why where that is known, and what
// was kept: with standard output redirected, the console alone must tell which entry failed.
void SayKept(RunContext& run, const std::string& entryPath, const std::string& cause, const std::string& kept) {
    run.consoleWriteLine("  " + entryPath + ": " + cause + kept);
}

void SayFieldKept(RunContext& run, const std::string& entryPath, const DateField& field, const FieldOutcome& outcome) {
    std::string cause;
    if (outcome.cause == KeptCause::NoSuchDate) cause = "no such date " + ShownDate(run, outcome.wanted, false) + ": ";
    else if (outcome.cause == KeptCause::NoExifDate) cause = "no EXIF date: ";
    SayKept(run, entryPath, cause, std::string("the ") + field.name + " date was kept");
}

// One line per field: the date now and the date it would get, for a preview or a question.
void ShowDates(RunContext& run, const EntryRecord& before, const EntryRecord& after, int32_t keptFields,
               bool toConsole) {
    const bool creationSettable = run.platform.files().canSetCreationTime();
    for (const DateField& field : kDateFields) {
        if (!(run.settings.changeFields & field.bit) || (keptFields & field.bit)) continue;
        std::string line = "  ";
        line += field.name;
        line.resize(14, ' ');
        SYSTEMTIME now, then;
        if (field.bit == kFieldCreation && !creationSettable) {
            line += "-> cannot be set on this system";
        } else if (!FileTimeToLocalTime(run, before.*field.time, now) || !FileTimeToLocalTime(run, after.*field.time, then)) {
            continue;
        } else {
            line += ShownDate(run, now, true);
            line += " -> ";
            line += before.*field.time == after.*field.time ? std::string("same date") : ShownDate(run, then, true);
        }
        if (toConsole) run.consoleWriteLine(line);
        else run.stdoutLine(line);
    }
}

EntryOutcome ChangeEntry(RunContext& run, const std::string& entryPath, EntryRecord& entry) {
    const RunSettings& s = run.settings;
    if (!(entry.isDirectory() ? s.onlyFiles : s.onlyDirs) && RefuseDatesOutOfRange(run, entryPath, entry))
        return EntryOutcome::Failed;
    const FILETIME enumeratedCreation = entry.creationTime;
    const FILETIME enumeratedAccess = entry.lastAccessTime;
    const FILETIME enumeratedWrite = entry.lastWriteTime;
    bool changed = false;
    int32_t keptFields = 0;
    {
        CurrentEntry current(run, entry);
        for (const DateField& field : kDateFields) {
            if (!(s.changeFields & field.bit)) continue;
            const FieldOutcome outcome = ChangeFileTime(run, entryPath, entry.*field.time, changed);
            if (!outcome.kept) continue;
            keptFields |= field.bit;
            SayFieldKept(run, entryPath, field, outcome);
        }
    }
    if (s.fileFix) ApplyFileFix(run, entryPath, entry, changed);
    const auto showDates = [&](bool toConsole) {
        EntryRecord before;
        before.creationTime = enumeratedCreation;
        before.lastAccessTime = enumeratedAccess;
        before.lastWriteTime = enumeratedWrite;
        ShowDates(run, before, entry, keptFields, toConsole);
    };

    const bool folder = entry.isDirectory();
    if (folder && s.onlyFiles) return EntryOutcome::NotFile;
    if (!folder && s.onlyDirs) return EntryOutcome::NotFolder;
    if (s.preview) {
        showDates(false);
        return changed ? EntryOutcome::Changed : EntryOutcome::SameDate;
    }
    if (!changed) return EntryOutcome::SameDate;

    FileSystem& files = run.platform.files();
    const bool setCreation = files.canSetCreationTime();
    if (!setCreation && entry.creationTime != enumeratedCreation) {
        SayCreationUnsupported(run);
        // Nothing else to write: no prompt for a change that cannot be made.
        if (entry.lastWriteTime == enumeratedWrite && entry.lastAccessTime == enumeratedAccess)
            return EntryOutcome::Failed;
    }
    // The question can be answered with standard output redirected: the dates come with it.
    if (s.confirmEach) showDates(true);
    if (!ConfirmChange(run)) return EntryOutcome::AnsweredNo;

    // Setting times needs the right to write attributes (Windows) or ownership (POSIX), not
    // write access to the data: the read-only bit is not lifted here, so no interruption loses it.
    const OpenVariant variant = VariantFor(entry.attributes);
    const Status written = files.setTimes(entryPath, variant, setCreation ? &entry.creationTime : nullptr,
                                          &entry.lastAccessTime, &entry.lastWriteTime);
    if (written) return EntryOutcome::Changed;
    if (written.error() != kErrorTimeNotKept) {
        run.reportError("SetFileTime", written.error());
        std::string who = files.whoMayChangeTimes(entryPath, written.error());
        SayKept(run, entryPath, who.empty() ? who : who + " may change its dates: ", "the dates were kept");
        return EntryOutcome::Failed;
    }
    // The dates it had are ones this file system holds: put them back. The message below says
    // the entry is left unchanged; a failure of this write leaves it as the first one did.
    (void)files.setTimes(entryPath, variant, setCreation ? &enumeratedCreation : nullptr, &enumeratedAccess,
                         &enumeratedWrite);
    SayEntryError(run, entryPath, (std::string(kNotKept) + " - left unchanged").c_str());
    return EntryOutcome::Failed;
}

}  // namespace

void ChangeEntryDates(RunContext& run, const std::string& entryPath, EntryRecord& entry) {
    const uint32_t failuresBefore = run.failures;
    const EntryOutcome outcome = ChangeEntry(run, entryPath, entry);
    RunTally& t = run.tally;
    if (run.failures != failuresBefore) {
        ++t.failed;
        return;
    }
    switch (outcome) {
        case EntryOutcome::Changed: ++t.changed; break;
        case EntryOutcome::SameDate: ++t.sameDate; break;
        case EntryOutcome::AnsweredNo: ++t.answeredNo; break;
        case EntryOutcome::NotFile: ++t.notFile; break;
        case EntryOutcome::NotFolder: ++t.notFolder; break;
        case EntryOutcome::Failed: ++t.failed; break;
    }
}

// The attribute word is not written: a read-only folder keeps its bit, like a read-only file.
void ApplyFolderDates(RunContext& run, const std::string& folderPath, uint32_t /*attributes*/, bool readOnly,
                      bool reparsePoint, FILETIME creation, FILETIME modified) {
    const RunSettings& s = run.settings;
    RunTally& t = run.tally;
    if (s.onlyFiles) {
        ++t.notFile;
        return;
    }
    if (readOnly && !s.changeReadOnly) {
        run.consoleWriteLine(folderPath + "-Skipped - read-only - use option '-readonly' to change");
        ++t.readOnly;
        return;
    }
    if (!s.quiet) run.stdoutLine(folderPath + " - setting date");
    if (s.preview) {
        ++t.changed;
        return;
    }
    if (!ConfirmChange(run)) {
        ++t.answeredNo;
        return;
    }

    FileSystem& files = run.platform.files();
    // The folder modes only imply a creation date: where it cannot be set, leave it quietly.
    if (!files.canSetCreationTime()) creation = FILETIME{};
    const Status written = files.setTimes(folderPath, reparsePoint ? OpenVariant::ReparseFolder : OpenVariant::Folder,
                                          Given(creation), nullptr, Given(modified));
    if (written) {
        ++t.changed;
        return;
    }
    ++t.failed;
    if (written.error() == kErrorTimeNotKept) SayEntryError(run, folderPath, kNotKept);
    else run.reportError("SetFileTime", written.error());
}

}  // namespace stampra
