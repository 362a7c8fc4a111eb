// What the run needs of a change object: the change list holds these, and the run sequence asks
// them for the next step. The concrete changes live above the run's shared state.
#pragma once
#include <string>

#include "base/Types.h"

namespace stampra {

// How a field goes on through the list after one change call.
enum class FieldFlow {
    Continue,  // on to the next object
    NoDate,    // the object found no date to give: the objects after it are skipped (a shift of
               // the missing date would end the whole run) and the date is converted back as is
    Leave,     // the object could not read its source and said so: the field keeps its value
};

class TChange {
public:
    virtual ~TChange() = default;
    // Alters st in place; sets hasChanged when it altered or set st, never clears it.
    virtual void change(SYSTEMTIME& st, bool& hasChanged) = 0;
    // The full path of the entry whose field is about to change.
    virtual void adviseFilename(const std::string& filename) { (void)filename; }
    // Asked right after each change call.
    virtual FieldFlow flowAfterChange() const { return FieldFlow::Continue; }
};

}  // namespace stampra
