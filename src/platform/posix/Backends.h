// The POSIX backend, one concern per file.
#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "platform/Platform.h"

namespace stampra::posix {

std::unique_ptr<Console> makeConsole();
std::unique_ptr<Environment> makeEnvironment(int argc, char** argv);
std::unique_ptr<FileSystem> makeFileSystem();
std::unique_ptr<Clock> makeClock();
std::unique_ptr<SystemFacts> makeSystemFacts();
// How long a look at the path of a log that this process holds open stands for its next lines:
// what happens to the path meanwhile (another process's cycle, a removal, another writer's cut
// line) is seen at the first line after it.
inline constexpr std::chrono::milliseconds kLogLookHolds{10};

// The running program's file as the system names it, asked once a process (the environment
// and the log facts both want it at every start); empty when the system does not tell, with
// why in error.
const std::string& ProcessExecutable(int* error = nullptr);

}  // namespace stampra::posix
