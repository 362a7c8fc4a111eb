#include "platform/SystemPlatform.h"
#include "platform/win32/Backends.h"

namespace stampra {
namespace {

class Win32Platform final : public Platform {
public:
    Win32Platform(int argc, char** argv)
        : console_(win32::makeConsole()),
          env_(win32::makeEnvironment(argc, argv)),
          files_(win32::makeFileSystem()),
          clock_(win32::makeClock()),
          facts_(win32::makeSystemFacts()) {}
    Console& console() override { return *console_; }
    Environment& env() override { return *env_; }
    FileSystem& files() override { return *files_; }
    Clock& clock() override { return *clock_; }
    SystemFacts& facts() override { return *facts_; }

private:
    std::unique_ptr<Console> console_;
    std::unique_ptr<Environment> env_;
    std::unique_ptr<FileSystem> files_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<SystemFacts> facts_;
};

}  // namespace

std::unique_ptr<Platform> makeSystemPlatform(int argc, char** argv) {
    return std::make_unique<Win32Platform>(argc, argv);
}

}  // namespace stampra
