// The meaning of one argument: options, field selectors, date parts and the file specification.
#pragma once
#include <string>

#include "run/RunContext.h"

namespace stampra {

// As the first argument: the run is a line of a date report (no default parameters, no option
// variable, no ignore list, quiet, the last argument its path).
inline constexpr const char* kRestoringSwitch = "-RESTORING";

enum class ArgSource { DefaultParams, OptionVariable, CommandLine };

// Sets a run setting, names the file specification or hands a date part on. May write
// messages, write the report header, end the program (ProgramExit) or raise StampraError.
void ParseArgument(RunContext& run, const std::string& argument, ArgSource source);

// Names the file specification; one from the command line is kept in the list of command-line
// specifications as well (each of them is run where the last one does not win).
void NameFileSpec(RunContext& run, const std::string& spec, ArgSource source);

// Opens a document or web page with the desktop and ends the program; raises StampraError
// when nothing could open it.
[[noreturn]] void OpenDocument(RunContext& run, const std::string& document);

// Adds the comma-separated names of value, upper-cased, to list; empty items add nothing.
void AddIgnoreNames(std::vector<std::string>& list, const std::string& value);

}  // namespace stampra
