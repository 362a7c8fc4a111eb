// Placeholder until the console work lands: portable C streams only.
#include <cstdio>
#include <iostream>

#include "driver/Error.h"
#include "platform/posix/Backends.h"

namespace stampra::posix {
namespace {
class PlainConsole final : public Console {
public:
    void write(std::string_view t) override { std::fwrite(t.data(), 1, t.size(), stderr); }
    KeyPress readKey() override { return {0, 79}; }
    bool canReadKeys() override { return false; }
    void stdoutLine(std::string_view line) override {
        std::fwrite(line.data(), 1, line.size(), stdout);
        if (std::fputc('\n', stdout) == EOF) throw StampraError("I/O error 0");
    }
    void flushStdout() override { std::fflush(stdout); }
    bool stdinLine(std::string& line) override { return static_cast<bool>(std::getline(std::cin, line)); }
    bool inputRedirected() override { return false; }
};
}  // namespace
std::unique_ptr<Console> makeConsole() { return std::make_unique<PlainConsole>(); }
}  // namespace stampra::posix
