// The diagnostic units' start-up and shut-down: the start-up log, the logger, the logging
// unit and the start-up environment report, initialised in order and finalised in reverse.
#pragma once
#include "platform/Platform.h"

namespace stampra {

class Diagnostics {
public:
    // Initialises the units; a failing unit throws, and the program does not start.
    explicit Diagnostics(Platform& platform);
    ~Diagnostics();
    Diagnostics(const Diagnostics&) = delete;
    Diagnostics& operator=(const Diagnostics&) = delete;

private:
    Platform& platform_;
};

}  // namespace stampra
