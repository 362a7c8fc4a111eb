#include "commandline/ArgSplit.h"

#include <cstdint>

namespace stampra {

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> args;
    size_t i = 0;
    const size_t n = line.size();
    auto atBlank = [&](size_t k) { return static_cast<uint8_t>(line[k]) <= 32; };
    while (true) {
        while (true) {
            while (i < n && atBlank(i)) ++i;
            if (i + 1 < n && line[i] == '"' && line[i + 1] == '"') {
                i += 2;
                continue;
            }
            break;
        }
        if (i >= n) break;
        std::string arg;
        bool quoted = false;
        while (i < n && (quoted || !atBlank(i))) {
            if (line[i] == '"')
                quoted = !quoted;
            else
                arg += line[i];
            ++i;
        }
        // Only a lone quote at the very end can leave an empty argument; it names nothing.
        if (!arg.empty()) args.push_back(std::move(arg));
    }
    return args;
}

std::vector<std::string> SplitParams(std::string_view text) {
    std::vector<std::string> args;
    std::string arg;
    bool quoted = false;
    auto flush = [&] {
        if (!arg.empty()) args.push_back(std::move(arg));
        arg.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // U+00FF is the two bytes C3 BF; a lone 0xFF byte is no character and stays in.
        const bool yDiaeresis = static_cast<uint8_t>(c) == 0xC3 && i + 1 < text.size() &&
                                static_cast<uint8_t>(text[i + 1]) == 0xBF;
        // A line end separates like a blank: a file may hold one option per line.
        if (c == ' ' || c == '\b' || c == '\n' || c == '\r' || yDiaeresis) {
            if (quoted) {
                arg += c;
                if (yDiaeresis) arg += text[++i];
            } else {
                if (yDiaeresis) ++i;
                flush();
            }
        } else if (c == '"') {
            quoted = !quoted;
        } else {
            arg += c;
        }
    }
    flush();
    return args;
}

}  // namespace stampra
