// The change objects: each date part of the command line becomes one, kept in changeList and
// run over the local time of every selected date field.
#pragma once
#include <string>

#include "platform/Types.h"

namespace stampra {

class TChange {
public:
    virtual ~TChange() = default;
    // Alters st in place; sets hasChanged when it altered or set st, never clears it.
    virtual void change(SYSTEMTIME& st, bool& hasChanged) = 0;
    // The full path of the entry whose field is about to change.
    virtual void adviseFilename(const std::string& filename) { (void)filename; }
};

}  // namespace stampra
