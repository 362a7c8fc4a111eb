// The whole operating system as the core sees it: a plain bundle of its five parts. The entry
// point makes the real one; a test combines any parts in one line, for example the system's
// file system with an in-memory clock: Platform{mem.console(), mem.env(), real, mem.clock(),
// mem.facts()}, or mem.with(real).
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
    Platform(Console& console, Environment& env, FileSystem& files, Clock& clock, SystemFacts& facts)
        : console_(&console), env_(&env), files_(&files), clock_(&clock), facts_(&facts) {}

    Console& console() const { return *console_; }
    Environment& env() const { return *env_; }
    FileSystem& files() const { return *files_; }
    Clock& clock() const { return *clock_; }
    SystemFacts& facts() const { return *facts_; }

    // The same parts with one of them swapped.
    Platform with(FileSystem& files) const { Platform p = *this; p.files_ = &files; return p; }
    Platform with(Clock& clock) const { Platform p = *this; p.clock_ = &clock; return p; }

private:
    Console* console_;
    Environment* env_;
    FileSystem* files_;
    Clock* clock_;
    SystemFacts* facts_;
};

}  // namespace stampra
