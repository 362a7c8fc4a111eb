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

}  // namespace stampra
