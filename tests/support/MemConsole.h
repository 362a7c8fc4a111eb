// Console channel and standard streams in memory: captured text, scripted keys and lines.
#pragma once
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Error.h"

#include "platform/Console.h"

namespace stampra::test {

class MemConsole final : public Console {
public:
    std::string consoleText;               // everything written to the console channel
    std::vector<std::string> stdoutLines;  // every standard output line
    std::deque<KeyPress> keys;             // scripted key presses; after the last, the input ends
    std::deque<std::string> stdinLines;    // scripted standard input
    bool redirected = false;
    bool keysAvailable = true;
    std::string flushError;  // set: the next flush of standard output fails with this message

    void write(std::string_view t) override { consoleText.append(t); }
    KeyPress readKey() override {
        if (keys.empty()) return {0, 79, true};
        KeyPress k = keys.front();
        keys.pop_front();
        return k;
    }
    bool canReadKeys() override { return keysAvailable; }
    void stdoutLine(std::string_view line) override { stdoutLines.emplace_back(line); }
    std::string uncarried;  // text holding this cannot go to standard output unchanged
    bool stdoutCarries(std::string_view t) override {
        return uncarried.empty() || t.find(uncarried) == std::string_view::npos;
    }
    // A batch file in a small code page of its own: byte 0x81 is ü, byte 0xFF is no text.
    std::optional<std::string> batchFileLine(std::string_view bytes) override {
        std::string text;
        for (char c : bytes) {
            if (c == '\xFF') return std::nullopt;
            text += c == '\x81' ? std::string("\xC3\xBC") : std::string(1, c);
        }
        return text;
    }
    void flushStdout() override {
        if (!flushError.empty()) throw StampraError(std::exchange(flushError, std::string()));
    }
    std::string stdinError;  // set: reading past the scripted lines fails with this message
    bool stdinLine(std::string& line) override {
        if (stdinLines.empty() && !stdinError.empty()) throw StampraError(stdinError);
        if (stdinLines.empty()) return false;
        line = stdinLines.front();
        stdinLines.pop_front();
        return true;
    }
    bool inputRedirected() override { return redirected; }
    bool terminal = false;  // the console channel and standard output both show on a terminal
    bool consoleIsTerminal() override { return terminal; }
    bool stdoutIsTerminal() override { return terminal; }
};

}  // namespace stampra::test
