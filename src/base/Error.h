// The program's own error kind: a failure that makes further work pointless. It travels to
// the driver, which writes its message on the console channel and ends the run with code 1.
#pragma once
#include <stdexcept>
#include <string>

namespace stampra {

class StampraError : public std::runtime_error {
public:
    explicit StampraError(const std::string& message) : std::runtime_error(message) {}
};

// Ends the program at once with an exit code and no further output (help texts, -W, the
// document-opening options).
struct ProgramExit {
    int code = 0;
};

}  // namespace stampra
