// Paths at the Win32 edge: core text (WTF-8) to UTF-16 and back without loss, unpaired
// surrogates included, so a name read from a folder always reaches the same entry again.
#pragma once
#include <string>
#include <string_view>

namespace stampra::win32 {

std::wstring WidePath(std::string_view wtf8);
std::string NarrowPath(std::wstring_view utf16);

}  // namespace stampra::win32
