#include "changes/Pipeline.h"

#include "changes/ChangeTypes.h"
#include "base/TimeConvert.h"

namespace stampra {

// Failed conversions are "Error with" lines through reportError: the walk goes on with the
// next field, and the run ends with exit code 1.
FieldOutcome ChangeFileTime(RunContext& run, const std::string& filename, FILETIME& fileTime, bool& changed) {
    Clock& clock = run.platform.clock();
    FieldOutcome kept{true};

    SYSTEMTIME utc;
    if (!FileTimeToSystemTime(fileTime, utc)) {
        run.reportError("FileTimeToSystemTime", run.platform.env().invalidParameterCode());
        return kept;
    }
    // When this fails the changes start from an all-zero date, which the conversion back
    // rejects unless a change sets the whole date.
    SYSTEMTIME local{};
    if (run.settings.utcDates) {
        local = utc;
    } else if (const Result<SYSTEMTIME> converted = clock.utcToLocal(utc); converted.ok()) {
        local = converted.value();
    } else {
        run.reportError("SystemTimeToTzSpecificLocalTime", converted.error());
    }

    bool hasChanged = false;
    for (const auto& change : run.changeList) {
        change->adviseFilename(filename);
        change->change(local, hasChanged);
        const FieldFlow flow = change->flowAfterChange();
        if (flow == FieldFlow::Leave) return kept;
        if (flow == FieldFlow::NoDate) {
            kept.cause = KeptCause::NoExifDate;
            break;
        }
    }
    if (!hasChanged) return {};
    // A day the month does not have: the user most likely swapped day and month, or counted wrong.
    if (kept.cause == KeptCause::None && local.wMonth >= 1 && local.wMonth <= 12 &&
        local.wDay > DaysInMonth(local.wYear, local.wMonth)) {
        kept.cause = KeptCause::NoSuchDate;
        kept.wanted = local;
    }

    if (run.settings.utcDates) {
        utc = local;
    } else if (const Result<SYSTEMTIME> converted = clock.localToUtc(local); converted.ok()) {
        utc = converted.value();
    } else {
        run.reportError("TzSpecificLocalTimeToSystemTime", converted.error());
        return kept;
    }
    FILETIME result;
    if (!SystemTimeToFileTime(utc, result)) {
        run.reportError("SystemTimeToFileTime", run.platform.env().invalidParameterCode());
        return kept;
    }
    fileTime = result;
    changed = true;
    return {};
}

}  // namespace stampra
