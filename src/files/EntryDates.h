// Writing new dates to one entry: the normal-mode step, the folder step and the prompt that
// both share.
#pragma once
#include <string>

#include "run/RunContext.h"

namespace stampra {

// Runs the selected date fields of the entry through the change list and writes them.
void ChangeEntryDates(RunContext& run, const std::string& entryPath, EntryRecord& entry);

// Gives one folder a creation and a modified time (0: leave that time as it is).
void ApplyFolderDates(RunContext& run, const std::string& folderPath, uint32_t attributes, bool readOnly,
                      bool reparsePoint, FILETIME creation, FILETIME modified);

// An entry with a date a FILETIME cannot hold (before 1601, after 30828) gets an error line
// and is left as it is: true then.
bool RefuseDatesOutOfRange(RunContext& run, const std::string& entryPath, const EntryRecord& entry);

// Yes or no; Esc ends the run. Asks only while confirmEach is set.
bool ConfirmChange(RunContext& run);

}  // namespace stampra
