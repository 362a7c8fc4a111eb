// The Win32 backend, one concern per file.
#pragma once
#include <memory>

#include "platform/Platform.h"

namespace stampra::win32 {

std::unique_ptr<Console> makeConsole();
std::unique_ptr<Environment> makeEnvironment(int argc, char** argv);
std::unique_ptr<FileSystem> makeFileSystem();
std::unique_ptr<Clock> makeClock();
std::unique_ptr<SystemFacts> makeSystemFacts();

// Writes the report lines the console holds, if any (for the unhandled-error report).
void WriteHeldStdout() noexcept;

}  // namespace stampra::win32
