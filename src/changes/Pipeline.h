// One date field of one entry through the change list, in local time and back.
#pragma once
#include <string>

#include "run/RunContext.h"

namespace stampra {

// Why a field kept its date after an error line, where the cause is known.
enum class KeptCause { None, NoSuchDate, NoExifDate };

struct FieldOutcome {
    bool kept = false;     // an error line was written and the field keeps its date
    KeptCause cause = KeptCause::None;
    SYSTEMTIME wanted{};   // the local date the changes asked for (for NoSuchDate)
};

// Replaces fileTime only when a new value was computed and converted back; sets changed then,
// never clears it. Conversion failures are written as "Error with ..." lines.
FieldOutcome ChangeFileTime(RunContext& run, const std::string& filename, FILETIME& fileTime, bool& changed);

}  // namespace stampra
