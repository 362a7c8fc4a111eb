// Placeholder until the date-changes work lands.
#include "platform/posix/Backends.h"

namespace stampra::posix {
namespace {
class NoClock final : public Clock {
public:
    SYSTEMTIME localNow() override { return {}; }
    FILETIME utcNow() override { return {}; }
    bool utcToLocal(const SYSTEMTIME& u, SYSTEMTIME& l, uint32_t&) override { l = u; return true; }
    bool localToUtc(const SYSTEMTIME& l, SYSTEMTIME& u, uint32_t&) override { u = l; return true; }
    bool fileTimeToLocalFileTime(FILETIME u, FILETIME& l, uint32_t&) override { l = u; return true; }
    std::string shortDateFormat() override { return {}; }
    std::string dateSeparator() override { return "/"; }
    std::string timeSeparator() override { return ":"; }
};
}  // namespace
std::unique_ptr<Clock> makeClock() { return std::make_unique<NoClock>(); }
}  // namespace stampra::posix
