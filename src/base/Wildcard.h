// File-name patterns with the DOS wildcard rules that the Windows enumeration applies, so that
// the same mask selects the same names on every platform.
#pragma once
#include <string_view>

namespace stampra {

// Whether name matches pattern, letter case ignored. '*' matches any run of characters; '?'
// one character, or none at the end of the name or at a dot; "*." matches names without a
// dot; "name.*" also matches "name"; "*" and "*.*" match every name.
bool MatchesWildcard(std::string_view name, std::string_view pattern);

// Whether the pattern matches every name, so that matching can be skipped.
bool MatchesEveryName(std::string_view pattern);

}  // namespace stampra
