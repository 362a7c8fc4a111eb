// Runs the whole program in memory and keeps what it wrote, for the driver and option tests.
#pragma once
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "driver/Main.h"
#include "support/MemPlatform.h"

namespace stampra::test {

struct RunHarness {
    MemPlatform p;
    std::vector<std::pair<std::string, std::string>> processed;  // (folder, mask) handed on

    // Runs stampra with args after the program name; the file specifications are recorded,
    // not walked.
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), "stampra");
        p.memEnv.args = std::move(args);
        return RunProgram(p, [this](RunContext&, const std::string& folder, const std::string& mask) {
            processed.emplace_back(folder, mask);
        });
    }

    std::vector<std::string> ConsoleLines() const {
        std::vector<std::string> lines;
        std::istringstream in(p.memConsole.consoleText);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    bool Said(const std::string& line) const {
        for (const auto& l : ConsoleLines())
            if (l == line) return true;
        return false;
    }
};

}  // namespace stampra::test
