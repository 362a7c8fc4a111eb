// Console channel (messages, prompts, key input) and the standard streams (results, lists).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace stampra {

struct KeyPress {
    uint8_t ch = 0;   // character code, low 8 bits
    uint8_t ext = 0;  // extended (scan) code, 0 whenever ch is not 0
    bool ended = false;  // no key will ever come: the input ended (a terminal hung up)
};

inline std::string StdinReadError(unsigned long code) {
    return "Couldn't read the file specifications from standard input (I/O error " + std::to_string(code) + ")";
}

class Console {
public:
    virtual ~Console() = default;

    // Console channel: text as given, no line end added; a '\n' in it is a line end, which the
    // backend writes in the platform's form. Lost silently when there is no console.
    virtual void write(std::string_view text) = 0;
    // One key press. When no key can ever arrive: ch 0, ext 79 at once.
    virtual KeyPress readKey() = 0;
    // Whether readKey can ever deliver a real key (a console or terminal is attached).
    virtual bool canReadKeys() = 0;

    // One whole line to standard output (the backend adds the platform's line end).
    // A failed write throws StampraError("I/O error <code>").
    virtual void stdoutLine(std::string_view line) = 0;
    virtual void flushStdout() = 0;
    // Result lines may from here on be written in blocks where nobody waits for each one;
    // none is lost to a signal that ends the process. Where the system cannot promise that,
    // each line is still written at once.
    virtual void holdStdoutLines() {}
    // From here on standard output is a batch file: written in the code page that cmd reads
    // batch files in, which may differ from the one for other results.
    virtual void stdoutAsBatchFile() {}
    // A line of a batch file as cmd reads it (in the code page that stdoutAsBatchFile writes),
    // as UTF-8; nothing when its bytes are no text in that code page.
    virtual std::optional<std::string> batchFileLine(std::string_view bytes) { return std::string(bytes); }
    // Whether standard output can carry the text unchanged (a code page may lack characters).
    virtual bool stdoutCarries(std::string_view text) { (void)text; return true; }
    // One line from standard input without its line end; false at the end of input. A read
    // that fails throws StampraError(StdinReadError(code)): a list cut short is no list.
    virtual bool stdinLine(std::string& line) = 0;
    // Standard input is a file or a pipe (not a console, terminal or null device).
    virtual bool inputRedirected() = 0;

    // Whether the console channel or standard output shows its text on a terminal, where a
    // control character in a name would act instead of being seen.
    virtual bool consoleIsTerminal() { return false; }
    virtual bool stdoutIsTerminal() { return false; }
};

}  // namespace stampra
