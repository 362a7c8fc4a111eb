// The whole operating system as the core sees it. Created in the entry point, handed down by
// reference; tests hand in the in-memory platform of tests/support.
#pragma once
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/SystemFacts.h"
#include "base/Types.h"

namespace stampra {

class Platform {
public:
    virtual ~Platform() = default;
    virtual Console& console() = 0;
    virtual Environment& env() = 0;
    virtual FileSystem& files() = 0;
    virtual Clock& clock() = 0;
    virtual SystemFacts& facts() = 0;
};

}  // namespace stampra
