// The Win32 backend, one concern per file.
#pragma once
#include <windows.h>

#include <memory>

#include "platform/Platform.h"

namespace stampra::win32 {

std::unique_ptr<Console> makeConsole();
std::unique_ptr<Environment> makeEnvironment(int argc, char** argv);
std::unique_ptr<FileSystem> makeFileSystem();
std::unique_ptr<Clock> makeClock();
std::unique_ptr<SystemFacts> makeSystemFacts();

// Writes all of data to out, in pieces the system takes; false with error set on a failure.
bool WriteAll(HANDLE out, const char* data, size_t size, DWORD& error) noexcept;
// Writes the report lines the console holds, if any (for the unhandled-error report).
void WriteHeldStdout() noexcept;

}  // namespace stampra::win32
