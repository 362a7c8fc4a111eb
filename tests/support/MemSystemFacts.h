// System facts in memory. Filled in by the diagnostics work.
#pragma once
#include "platform/SystemFacts.h"

namespace stampra::test {

class MemSystemFacts final : public SystemFacts {
public:
    uint32_t processId() override { return 4242; }
    uint32_t threadId() override { return 1; }
};

}  // namespace stampra::test
