#include "platform/SystemPlatform.h"
#include "platform/win32/Backends.h"

namespace stampra {

SystemParts makeSystemParts(int argc, char** argv) {
    return SystemParts{win32::makeConsole(), win32::makeEnvironment(argc, argv), win32::makeFileSystem(),
                       win32::makeClock(), win32::makeSystemFacts()};
}

}  // namespace stampra
