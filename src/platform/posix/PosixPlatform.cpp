#include "platform/SystemPlatform.h"
#include "platform/posix/Backends.h"

namespace stampra {

SystemParts makeSystemParts(int argc, char** argv) {
    return SystemParts{posix::makeConsole(), posix::makeEnvironment(argc, argv), posix::makeFileSystem(),
                       posix::makeClock(), posix::makeSystemFacts()};
}

}  // namespace stampra
