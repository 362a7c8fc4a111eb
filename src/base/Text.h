// Text helpers shared by the subsystems. Text in the core is UTF-8.
#pragma once
#include <string>
#include <string_view>

namespace stampra {

// Unicode upper-casing of UTF-8 text; bytes that are not valid UTF-8 pass through unchanged.
std::string UpperCase(std::string_view text);

// The first max characters (code points) of UTF-8 text; continuation bytes belong to the
// character before them.
std::string FirstChars(std::string_view text, size_t max);

// Text as a terminal may show it: control characters (C0 but line ends if kept, DEL, C1, raw
// bytes 0x80-0x9F that are no part of a UTF-8 character) become \xHH or \uHHHH, so that a
// name can neither move the cursor nor recolour or rewrite what is on the screen.
std::string ShownOnTerminal(std::string_view text, bool keepLineEnds);

}  // namespace stampra
