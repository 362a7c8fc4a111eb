// Cutting parameter strings into arguments. Pure text functions, the same on every platform.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace stampra {

// A process command line as Windows hands it over: blanks and control characters (and pairs of
// double quotes) before an argument are skipped; an argument runs to the next such character
// outside double quotes; quotes are dropped; there is no escape character. The first element
// is the program itself.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// The default parameters and the option variable: blank, U+0008, U+00FF and the line ends CR
// and LF separate arguments outside double quotes, quotes are dropped, tabs belong to the
// argument, empty arguments are dropped.
std::vector<std::string> SplitParams(std::string_view text);

}  // namespace stampra
