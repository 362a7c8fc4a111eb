// The real operating system behind the boundary, made once by the entry point.
#pragma once
#include <memory>

#include "platform/Platform.h"

namespace stampra {

// argc/argv are the C run time's; the Windows backend takes its arguments from the process
// command line instead.
std::unique_ptr<Platform> makeSystemPlatform(int argc, char** argv);

}  // namespace stampra
