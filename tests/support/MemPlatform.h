// The in-memory platform: the whole program runs against it in-process. Each concern lives in
// its own class so that tests can script it (keys, lines, files, faults).
#pragma once
#include "platform/Platform.h"
#include "support/MemClock.h"
#include "support/MemConsole.h"
#include "support/MemEnvironment.h"
#include "support/MemFileSystem.h"
#include "support/MemSystemFacts.h"

namespace stampra::test {

class MemPlatform final : public Platform {
public:
    MemConsole memConsole;
    MemEnvironment memEnv;
    MemFileSystem memFiles;
    MemClock memClock;
    MemSystemFacts memFacts;

    Console& console() override { return memConsole; }
    Environment& env() override { return memEnv; }
    FileSystem& files() override { return memFiles; }
    Clock& clock() override { return memClock; }
    SystemFacts& facts() override { return memFacts; }
};

}  // namespace stampra::test
