// Placeholder until the environment work lands: portable C++ only.
#include <cstdlib>
#include <cstring>

#include "platform/win32/Backends.h"

namespace stampra::win32 {
namespace {
class PlainEnvironment final : public Environment {
public:
    PlainEnvironment(int argc, char** argv) : args_(argv, argv + argc) {}
    std::vector<std::string> arguments() override { return args_; }
    std::optional<std::string> optionVariable() override { return variable("STAMPRA"); }
    std::string defaultParams() override { return {}; }
    std::optional<std::string> variable(const std::string& name) override {
        const char* v = std::getenv(name.c_str());
        if (!v) return std::nullopt;
        return std::string(v);
    }
    std::string programPath() override { return args_.empty() ? std::string() : args_[0]; }
    ProgramVersion programVersion() override {
        return {true, {STAMPRA_VERSION_MAJOR, STAMPRA_VERSION_MINOR, STAMPRA_VERSION_PATCH, STAMPRA_VERSION_TWEAK}, {}, {}};
    }
    const PathRules& pathRules() override { return rules_; }
    uint32_t openDocument(const std::string&) override { return 1; }
    uint32_t openDocumentFallback(const std::string&) override { return 1; }
    bool copyToClipboard(const std::string&) override { return false; }
    std::string systemErrorText(uint32_t code) override { return std::strerror(static_cast<int>(code)); }
    uint32_t invalidParameterCode() override { return 22; }

private:
    std::vector<std::string> args_;
    PathRules rules_{"/", '/', "./*.*", false, true, true};
};
}  // namespace
std::unique_ptr<Environment> makeEnvironment(int argc, char** argv) {
    return std::make_unique<PlainEnvironment>(argc, argv);
}
}  // namespace stampra::win32
