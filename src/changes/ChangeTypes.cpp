#include "changes/ChangeTypes.h"

#include <cstdio>

#include "base/Path.h"
#include "base/TimeConvert.h"
#include "base/Error.h"
#include "run/RunContext.h"

namespace stampra {

void TChangeTo::create(RunContext& run, uint16_t newValue, bool quiet) {
    value = newValue;
    setConstraints();
    // A report line may carry any year a file time holds; the narrower range is for typed dates.
    if (run.settings.restoring && name == kYearName) max = 30827;
    checkValid();
    if (!quiet) run.stdoutLine("Setting " + name + "=" + std::to_string(value));
}

void TChangeTo::checkValid() const {
    if (value >= min && value <= max) return;
    char message[160];
    std::snprintf(message, sizeof message, "%s value %d is outside the valid range of %d..%d",
                  name.c_str(), value, min, max);
    throw StampraError(message);
}

void TChangeTo::setConstraint(const char* componentName, int32_t low, int32_t high) {
    name = componentName;
    min = low;
    max = high;
}

void TChangeTo::setField(uint16_t& field, bool& hasChanged) const {
    if (field == value) return;
    field = static_cast<uint16_t>(value);
    hasChanged = true;
}

bool FileTimeToLocalTime(RunContext& run, FILETIME time, SYSTEMTIME& local) {
    SYSTEMTIME utc;
    if (!FileTimeToSystemTime(time, utc)) return false;
    // With -UTC the whole run's dates are UTC: a copied date stays in step with them.
    if (run.settings.utcDates) return local = utc, true;
    const Result<SYSTEMTIME> converted = run.platform.clock().utcToLocal(utc);
    if (!converted.ok()) return false;
    local = converted.value();
    return true;
}

TChangeToRefFile::TChangeToRefFile(RunContext& run, const std::string& filename, int32_t which,
                                   bool quiet) {
    // A name without a folder searches the current folder.
    const auto [folder, pattern] = SplitPath(filename, run.platform.env().pathRules().separators);
    auto started = run.platform.files().enumerate(folder, pattern, EnumNeeds::Times);
    EntryRecord found;
    const auto next = [&](EntryRecord& entry) {
        const Result<bool> got = started.value()->next(entry);
        return got.ok() && got.value();
    };
    if (!started.ok() || !next(found)) throw StampraError("Couldn't open reference file " + filename);
    // Names match without regard to case; where case tells files apart, a plain name means the
    // file spelled exactly so, even when a variant (Ref.txt beside ref.txt) comes first.
    if (run.platform.env().pathRules().caseSensitiveNames && found.name != pattern &&
        pattern.find_first_of("*?") == std::string::npos) {
        EntryRecord other;
        while (next(other))
            if (other.name == pattern) {
                found = std::move(other);
                break;
            }
    }
    started.value().reset();

    if (!quiet) {
        const char* kind = which == 1 ? "creation" : which == 2 ? "last access" : "modified";
        run.stdoutLine(std::string("Getting reference date/time (") + kind + ") from file " + filename);
    }
    const FILETIME source = which == 1   ? found.creationTime
                            : which == 2 ? found.lastAccessTime
                                         : found.lastWriteTime;
    // Read with the rule in force at the source's own date, as the pipeline converts back:
    // the copy then equals its source whatever daylight-saving period the run lies in.
    FileTimeToLocalTime(run, source, refFile);
}

void TChangeToRefFile::change(SYSTEMTIME& st, bool& hasChanged) {
    st = refFile;
    hasChanged = true;
}

void TChangeAdd::shift(SYSTEMTIME& st, bool& hasChanged, bool subtract) const {
    // The local time is shifted as if it were UTC: wall-clock arithmetic, no zone rule.
    FILETIME ft;
    if (!SystemTimeToFileTime(st, ft)) throw StampraError("Error in SystemTimeToFileTime");
    const int64_t before = static_cast<int64_t>(ft.value);
    int64_t after = 0;
    const bool overflow = subtract ? __builtin_sub_overflow(before, addAmount, &after)
                                   : __builtin_add_overflow(before, addAmount, &after);
    if (overflow) throw StampraError("Integer overflow");
    hasChanged = true;
    if (!FileTimeToSystemTime(FILETIME{static_cast<uint64_t>(after)}, st))
        throw StampraError("Error in FileTimeToSystemTime");
}

void TChangeAdd::change(SYSTEMTIME& st, bool& hasChanged) { shift(st, hasChanged, false); }

void TChangeSubtract::change(SYSTEMTIME& st, bool& hasChanged) { shift(st, hasChanged, true); }

TChangeToOtherDateField::TChangeToOtherDateField(RunContext& run, int32_t which)
    : which(which), run_(run) {}

void TChangeToOtherDateField::change(SYSTEMTIME& st, bool& hasChanged) {
    const EntryRecord* entry = run_.currentEntry;
    if (entry == nullptr) return;
    FILETIME source;
    switch (which) {
        case 1: source = entry->lastWriteTime; break;
        case 2: source = entry->lastAccessTime; break;
        case 3: source = entry->creationTime; break;
        default: return;
    }
    FileTimeToLocalTime(run_, source, st);
    hasChanged = true;
}

}  // namespace stampra
