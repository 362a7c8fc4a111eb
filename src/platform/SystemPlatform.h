// The real operating system behind the boundary, made once by the entry point.
#pragma once
#include <memory>

#include "platform/Platform.h"

namespace stampra {

// The five backends of this system, owned, and the platform that bundles them.
struct SystemParts {
    std::unique_ptr<Console> console;
    std::unique_ptr<Environment> env;
    std::unique_ptr<FileSystem> files;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<SystemFacts> facts;
    Platform platform() const { return Platform{*console, *env, *files, *clock, *facts}; }
};

// argc/argv are the C run time's; the Windows backend takes its arguments from the process
// command line instead.
SystemParts makeSystemParts(int argc, char** argv);

}  // namespace stampra
