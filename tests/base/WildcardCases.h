// The wildcard rules as a table, run against the core matcher and against the real
// enumerations of both platforms, so that all of them agree.
#pragma once

namespace stampra::test {

struct WildcardCase {
    const char* pattern;
    const char* name;
    bool matches;
};

inline constexpr WildcardCase kWildcardCases[] = {
    {"*.*", "a.txt", true},       {"*.*", "readme", true},     {"*.*", "a.b.c", true},
    {"*", "a.txt", true},         {"*", "readme", true},       {"*.txt", "a.txt", true},
    {"*.txt", "a.b.TXT", true},   {"*.txt", "a.txt2", false},  {"*.txt", "txt", false},
    {"*.TXT", "x.txt", true},     {"name.*", "name", true},    {"name.*", "name.jpg", true},
    {"name.*", "names", false},   {"*.", "readme", true},      {"*.", "a.txt", false},
    {"a?c", "abc", true},         {"a?c", "ac", false},        {"a?c", "abbc", false},
    {"ab?", "ab", true},          {"ab?", "abc", true},        {"ab?", "abcd", false},
    {"ab?.txt", "ab.txt", true},  {"ab?.txt", "abc.txt", true}, {"ab??.txt", "ab.txt", true},
    {"ab?.txt", "abcd.txt", false}, {"?.jpg", "x.jpg", true},  {"?.jpg", "xy.jpg", false},
    {"a*b", "ab", true},          {"a*b", "axyzb", true},      {"a*b", "axyzbc", false},
    {"*b*", "abc", true},         {"IMG_*.JPG", "img_0001.jpg", true}, {"IMG_*.JPG", "img_0001.jpeg", false},
    {"exact.txt", "EXACT.TXT", true}, {"exact.txt", "exact.txt.bak", false},
};

}  // namespace stampra::test
