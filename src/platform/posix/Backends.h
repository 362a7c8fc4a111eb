// The POSIX backend, one concern per file.
#pragma once
#include <memory>
#include <string>

#include "platform/Platform.h"

namespace stampra::posix {

std::unique_ptr<Console> makeConsole();
std::unique_ptr<Environment> makeEnvironment(int argc, char** argv);
std::unique_ptr<FileSystem> makeFileSystem();
std::unique_ptr<Clock> makeClock();
std::unique_ptr<SystemFacts> makeSystemFacts();

// The running program's file as the system names it, asked once a process (the environment
// and the log facts both want it at every start); empty when the system does not tell, with
// why in error.
const std::string& ProcessExecutable(int* error = nullptr);

}  // namespace stampra::posix
