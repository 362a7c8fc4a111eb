#include "platform/SystemPlatform.h"
#include "platform/posix/Backends.h"

namespace stampra {
namespace {

class PosixPlatform final : public Platform {
public:
    PosixPlatform(int argc, char** argv)
        : console_(posix::makeConsole()),
          env_(posix::makeEnvironment(argc, argv)),
          files_(posix::makeFileSystem()),
          clock_(posix::makeClock()),
          facts_(posix::makeSystemFacts()) {}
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
    return std::make_unique<PosixPlatform>(argc, argv);
}

}  // namespace stampra
