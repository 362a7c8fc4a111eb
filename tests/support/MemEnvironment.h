// Process environment in memory.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/Environment.h"

namespace stampra::test {

class MemEnvironment final : public Environment {
public:
    std::vector<std::string> args{"stampra"};
    std::optional<std::string> rawCommandLine;  // set: split by the program's own rule, as on Windows
    std::optional<std::string> optionVar;
    std::string defaults;
    std::map<std::string, std::string> vars;
    std::string path = "/opt/stampra/stampra";
    ProgramVersion version{true, {6, 5, 0, 0}, {}, {}};
    PathRules rules{"/", '/', "./*.*", false, true, true};
    std::vector<std::string> opened;  // documents opened
    bool openFails = false, fallbackFails = false, clipboardFails = false;
    std::string clipboard;

    std::vector<std::string> arguments() override { return args; }
    std::optional<std::string> commandLine() override { return rawCommandLine; }
    std::optional<std::string> optionVariable() override { return optionVar; }
    std::string defaultParams() override { return defaults; }
    std::optional<std::string> variable(const std::string& name) override {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    }
    std::string programPath() override { return path; }
    ProgramVersion programVersion() override { return version; }
    const PathRules& pathRules() override { return rules; }
    Status openDocument(const std::string& d) override {
        if (openFails) return Fail(2);
        opened.push_back(d);
        return {};
    }
    Status openDocumentFallback(const std::string& d) override {
        if (fallbackFails) return Fail(2);
        opened.push_back("fallback:" + d);
        return {};
    }
    Status copyToClipboard(const std::string& t) override {
        if (clipboardFails) return Fail(5);
        clipboard = t;
        return {};
    }
    std::string systemErrorText(uint32_t code) override { return "system error " + std::to_string(code) + "\n"; }
    uint32_t invalidParameterCode() override { return 87; }
};

}  // namespace stampra::test
