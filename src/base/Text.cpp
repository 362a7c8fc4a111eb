#include "base/Text.h"

#include <cstdint>

#include "base/Wtf8.h"

namespace stampra {
namespace {

// Pairs where the capital letter has the even code and the small one the next odd code.
bool InEvenOddRange(char32_t c) {
    static constexpr char32_t ranges[][2] = {
        {0x100, 0x137}, {0x14A, 0x177}, {0x182, 0x185}, {0x1A0, 0x1A5}, {0x1DE, 0x1EF}, {0x1F8, 0x21F},
        {0x222, 0x233}, {0x246, 0x24F}, {0x370, 0x373}, {0x3D8, 0x3EF}, {0x460, 0x481}, {0x48A, 0x4BF},
        {0x4D0, 0x52F}, {0x1E00, 0x1E95}, {0x1EA0, 0x1EFF}, {0x2C80, 0x2CE3}, {0xA640, 0xA66D},
        {0xA680, 0xA69B}, {0xA722, 0xA72F}, {0xA732, 0xA76F}, {0xA77E, 0xA787}, {0xA790, 0xA793},
        {0xA796, 0xA7A9},
    };
    for (const auto& r : ranges)
        if (c >= r[0] && c <= r[1]) return true;
    return false;
}

// Pairs where the capital letter has the odd code and the small one the next even code.
bool InOddEvenRange(char32_t c) {
    static constexpr char32_t ranges[][2] = {
        {0x139, 0x148}, {0x179, 0x17E}, {0x1B3, 0x1B6}, {0x1CD, 0x1DC}, {0x4C1, 0x4CE}, {0x2C67, 0x2C6C},
        {0xA779, 0xA77C},
    };
    for (const auto& r : ranges)
        if (c >= r[0] && c <= r[1]) return true;
    return false;
}

// Simple (one to one) case mapping, as the file systems compare names: ß stays ß.
char32_t UpperCodePoint(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c < 0x80) return c;
    if (c == 0xB5) return 0x39C;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    if (c == 0xFF) return 0x178;
    if (c == 0x131) return 'I';
    if (c == 0x17F) return 'S';
    if (InEvenOddRange(c)) return (c % 2 == 1) ? c - 1 : c;
    if (InOddEvenRange(c)) return (c % 2 == 0) ? c - 1 : c;
    switch (c) {
        case 0x180: return 0x243;
        case 0x188: case 0x18C: case 0x192: case 0x199: case 0x1A8: case 0x1AD: case 0x1B0: case 0x1B9:
        case 0x1BD: case 0x23C: case 0x242: return c - 1;
        case 0x1C5: case 0x1C6: return 0x1C4;
        case 0x1C8: case 0x1C9: return 0x1C7;
        case 0x1CB: case 0x1CC: return 0x1CA;
        case 0x1F2: case 0x1F3: return 0x1F1;
        case 0x1F5: return 0x1F4;
        case 0x1DD: return 0x18E;
        case 0x3AC: return 0x386;
        case 0x3AD: return 0x388;
        case 0x3AE: return 0x389;
        case 0x3AF: return 0x38A;
        case 0x3CC: return 0x38C;
        case 0x3CD: return 0x38E;
        case 0x3CE: return 0x38F;
        case 0x3C2: return 0x3A3;
        case 0x4CF: return 0x4C0;
        default: break;
    }
    if (c >= 0x3B1 && c <= 0x3CB) return c - 32;
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    if (c >= 0x561 && c <= 0x586) return c - 48;
    if (c >= 0x2170 && c <= 0x217F) return c - 16;
    if (c >= 0x24D0 && c <= 0x24E9) return c - 26;
    if (c >= 0x2C30 && c <= 0x2C5F) return c - 48;
    if (c >= 0xFF41 && c <= 0xFF5A) return c - 32;
    if (c >= 0x10428 && c <= 0x1044F) return c - 40;
    return c;
}

}  // namespace

std::string UpperCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const Utf8Char c = DecodeUtf8(text, i);
        if (c.length == 0) {  // not a character: the byte passes unchanged
            out += text[i++];
            continue;
        }
        AppendUtf8(out, UpperCodePoint(c.cp));
        i += c.length;
    }
    return out;
}

std::string FirstChars(std::string_view text, size_t max) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<uint8_t>(text[i]) & 0xC0) != 0x80) {
            if (chars == max) return std::string(text.substr(0, i));
            ++chars;
        }
    }
    return std::string(text);
}

std::string ShownOnTerminal(std::string_view text, bool keepLineEnds) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    auto escaped = [](std::string& out, const char* prefix, unsigned value, int digits) {
        out += prefix;
        for (int d = digits - 1; d >= 0; --d) out += kHex[(value >> (4 * d)) & 0xF];
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<uint8_t>(text[i]);
        if (b < 0x80) {
            const bool lineEnd = b == '\n' || (b == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
            if ((b < 0x20 && !(keepLineEnds && lineEnd)) || b == 0x7F) escaped(out, "\\x", b, 2);
            else out += static_cast<char>(b);
            ++i;
            continue;
        }
        const size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        bool whole = len > 1 && i + len <= text.size();
        for (size_t k = 1; whole && k < len; ++k) whole = (static_cast<uint8_t>(text[i + k]) & 0xC0) == 0x80;
        if (!whole) {
            if (b <= 0x9F) escaped(out, "\\x", b, 2);
            else out += static_cast<char>(b);
            ++i;
            continue;
        }
        // U+0080..U+009F: C2 80..C2 9F.
        const auto second = static_cast<uint8_t>(text[i + 1]);
        if (b == 0xC2 && second <= 0x9F) escaped(out, "\\u", second, 4);
        else out.append(text.substr(i, len));
        i += len;
    }
    return out;
}

}  // namespace stampra
