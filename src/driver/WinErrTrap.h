// The report printed to standard output when the program dies of an error that nothing
// handled: an uncaught exception, a fatal signal or structured exception, a stack overflow.
#pragma once
#include <string>
#include <vector>

namespace stampra {

// Installs the terminate handler and the fatal-failure handlers. Call first thing.
void InstallErrorTrap();

// Installs the trap and runs start; an error that escapes it gets the report and its error
// number as exit code. Every rethrow inside start then has a handler to reach: with
// mingw-w64's unwinder a bare `throw;` that nothing catches aborts (exit code 3) before the
// terminate handler runs.
int RunTrapped(int (*start)(int, char**), int argc, char** argv);

// The program's name and version for the report, cut to 30 and 10 characters.
void SetErrorReportInfo(const std::string& name, const std::string& version);
// The command line as the run time split it, the program itself first.
void SetErrorReportCommandLine(const std::vector<std::string>& arguments);

// The report for an error number, with '\n' line ends.
std::string FormatErrorReport(int errorNumber);

}  // namespace stampra
