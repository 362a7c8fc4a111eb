// Process environment: arguments, option sources, the program itself, documents, error texts.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Result.h"

namespace stampra {

// How this platform spells paths and what conventions its users expect.
struct PathRules {
    std::string separators;        // characters that end a folder part: "\\:" or "/"
    char separator = '\\';         // appended to a folder part that lacks one
    std::string defaultFileSpec;   // ".\\*.*" or "./*.*"
    bool lastFileSpecWins = true;  // Windows: the last specification wins; POSIX: each is run
    bool caseSensitiveNames = false;
    bool shellScriptReport = false;  // the date report is a POSIX sh script, not a .BAT file
};

// The four numbers of the program's version, or one of the failure codes "-2.1".."-2.4".
struct ProgramVersion {
    bool ok = false;
    std::array<unsigned, 4> numbers{};
    std::string failureCode;  // when !ok
    std::string failureLog;   // what to log as an error when !ok
};

class Environment {
public:
    virtual ~Environment() = default;

    // The program's arguments as the run time split them, argument 0 (the program) first.
    virtual std::vector<std::string> arguments() = 0;
    // The process command line as one text where the program splits it by its own rule
    // (Windows); nothing where the arguments arrive already split (POSIX).
    virtual std::optional<std::string> commandLine() { return std::nullopt; }
    // The option variable's value, whole; nothing when missing.
    virtual std::optional<std::string> optionVariable() = 0;
    // The default parameters (registry value or configuration file); empty when none.
    virtual std::string defaultParams() = 0;
    // Where the default parameters are kept, for messages about them.
    virtual std::string defaultParamsName() { return "the default parameters"; }
    virtual std::optional<std::string> variable(const std::string& name) = 0;

    virtual std::string programPath() = 0;
    virtual ProgramVersion programVersion() = 0;
    virtual const PathRules& pathRules() = 0;

    // Opens a document or web address with the desktop.
    virtual Status openDocument(const std::string& document) = 0;
    // Second attempt on failure (notepad on Windows).
    virtual Status openDocumentFallback(const std::string& document) = 0;
    virtual Status copyToClipboard(const std::string& text) = 0;

    // The system's message text for an error code, untrimmed.
    virtual std::string systemErrorText(uint32_t code) = 0;
    // The code that the platform's own conversions report for an invalid argument.
    virtual uint32_t invalidParameterCode() = 0;
};

}  // namespace stampra
