// The in-memory platform: the whole program runs against it in-process. Each concern lives in
// its own class so that tests can script it (keys, lines, files, faults).
#pragma once
#include "platform/Platform.h"
#include "support/MemClock.h"
#include "support/MemConsole.h"
#include "support/MemEnvironment.h"
#include "support/FaultyFileSystem.h"
#include "support/MemFileSystem.h"
#include "support/MemSystemFacts.h"

namespace stampra::test {

// The platform part binds to the members below before they are built; it only keeps their
// addresses, and nothing reaches them before the constructor ends.
class MemPlatform final : public Platform {
public:
    MemPlatform() : Platform(memConsole, memEnv, faults, memClock, memFacts) {}
    MemPlatform(const MemPlatform&) = delete;
    MemPlatform& operator=(const MemPlatform&) = delete;

    MemConsole memConsole;
    MemEnvironment memEnv;
    MemFileSystem memFiles;
    FaultyFileSystem faults{memFiles};  // the file system the platform hands out
    MemClock memClock;
    MemSystemFacts memFacts;
};

}  // namespace stampra::test
