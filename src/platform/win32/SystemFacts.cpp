// Placeholder until the diagnostics work lands.
#include "platform/win32/Backends.h"

namespace stampra::win32 {
namespace {
class NoFacts final : public SystemFacts {
public:
    uint32_t processId() override { return 0; }
    uint32_t threadId() override { return 0; }
};
}  // namespace
std::unique_ptr<SystemFacts> makeSystemFacts() { return std::make_unique<NoFacts>(); }
}  // namespace stampra::win32
