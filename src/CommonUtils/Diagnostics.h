// The diagnostic units' start-up and shut-down: the start-up log, the logger, the logging
// unit and the start-up environment report, initialised in order and finalised in reverse.
#pragma once
#include <memory>

#include "platform/Platform.h"

namespace stampra {

class DiagnosticUnits;

class Diagnostics {
public:
    // Initialises the units as the running program file; a failing unit throws, and the
    // program does not start.
    explicit Diagnostics(Platform& platform);
    ~Diagnostics();
    Diagnostics(const Diagnostics&) = delete;
    Diagnostics& operator=(const Diagnostics&) = delete;

private:
    Platform& platform_;
    std::unique_ptr<DiagnosticUnits> units_;
};

}  // namespace stampra
