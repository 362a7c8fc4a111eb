// Clock and locale in memory. Filled in by the date-changes work.
#pragma once
#include "platform/Clock.h"

namespace stampra::test {

class MemClock final : public Clock {
public:
    SYSTEMTIME now{2026, 12, 6, 12, 10, 30, 15, 250};
    std::string dateFormat = "dd/MM/yyyy";

    SYSTEMTIME localNow() override { return now; }
    FILETIME utcNow() override { return {}; }
    bool utcToLocal(const SYSTEMTIME& u, SYSTEMTIME& l, uint32_t&) override { l = u; return true; }
    bool localToUtc(const SYSTEMTIME& l, SYSTEMTIME& u, uint32_t&) override { u = l; return true; }
    bool fileTimeToLocalFileTime(FILETIME u, FILETIME& l, uint32_t&) override { l = u; return true; }
    std::string shortDateFormat() override { return dateFormat; }
    std::string dateSeparator() override { return "/"; }
    std::string timeSeparator() override { return ":"; }
};

}  // namespace stampra::test
