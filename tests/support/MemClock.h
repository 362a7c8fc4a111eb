// Clock and locale in memory: a fixed "now" and a zone with a fixed offset from UTC, with the
// same date validation as the real conversions, and faults on request.
#pragma once
#include "base/TimeConvert.h"
#include "platform/Clock.h"

namespace stampra::test {

class MemClock final : public Clock {
public:
    SYSTEMTIME now{2026, 12, 6, 12, 10, 30, 15, 250};  // local
    int32_t offsetMinutes = 0;                          // local time minus UTC
    std::string dateFormat = "dd/MM/yyyy";
    std::string dateSep = "/";
    std::string timeSep = ":";
    bool failUtcToLocal = false;
    bool failLocalToUtc = false;
    uint32_t failCode = 87;
    int localNowCalls = 0;

    SYSTEMTIME localNow() override {
        ++localNowCalls;
        return now;
    }
    FILETIME utcNow() override {
        FILETIME local;
        SystemTimeToFileTime(now, local);
        return shifted(local, -offsetMinutes);
    }
    Result<SYSTEMTIME> utcToLocal(const SYSTEMTIME& u) override { return convert(u, offsetMinutes, failUtcToLocal); }
    Result<SYSTEMTIME> localToUtc(const SYSTEMTIME& l) override { return convert(l, -offsetMinutes, failLocalToUtc); }
    Result<FILETIME> fileTimeToLocalFileTime(FILETIME u) override { return shifted(u, offsetMinutes); }
    std::string shortDateFormat() override { return dateFormat; }
    std::string dateSeparator() override { return dateSep; }
    std::string timeSeparator() override { return timeSep; }

private:
    static FILETIME shifted(FILETIME t, int32_t minutes) {
        return FILETIME{t.value + static_cast<uint64_t>(static_cast<int64_t>(minutes) * 600000000)};
    }
    Result<SYSTEMTIME> convert(const SYSTEMTIME& in, int32_t minutes, bool fault) const {
        FILETIME t;
        SYSTEMTIME out;
        if (fault || !SystemTimeToFileTime(in, t) || !FileTimeToSystemTime(shifted(t, minutes), out)) return Fail(failCode);
        return out;
    }
};

}  // namespace stampra::test
