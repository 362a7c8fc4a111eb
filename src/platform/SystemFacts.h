// What the diagnostic units need from the system: log folders, identities, the facts of the
// start-up environment report. Filled in by the diagnostics work.
#pragma once
#include <cstdint>
#include <string>

namespace stampra {

class SystemFacts {
public:
    virtual ~SystemFacts() = default;
    virtual uint32_t processId() = 0;
    virtual uint32_t threadId() = 0;
};

}  // namespace stampra
