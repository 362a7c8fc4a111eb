// The locale's strftime patterns turned into the pattern letters the program uses.
#pragma once
#include <string>
#include <string_view>

namespace stampra::posix {

// "%d.%m.%Y" -> "DD.MM.YYYY": %d and %e give DD, %m MM, %y YY, %Y YYYY, %b and %h MMM,
// %D and %F their expansions; E and O modifiers are dropped; any other character is kept.
std::string MapDateFormat(std::string_view strftimePattern);

// The first character between two conversions of a strftime pattern ("%H:%M:%S" -> ":"),
// or fallback when there is none.
std::string PatternSeparator(std::string_view strftimePattern, const char* fallback);

}  // namespace stampra::posix
