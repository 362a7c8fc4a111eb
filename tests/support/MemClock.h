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
    bool utcToLocal(const SYSTEMTIME& u, SYSTEMTIME& l, uint32_t& error) override {
        return convert(u, l, offsetMinutes, failUtcToLocal, error);
    }
    bool localToUtc(const SYSTEMTIME& l, SYSTEMTIME& u, uint32_t& error) override {
        return convert(l, u, -offsetMinutes, failLocalToUtc, error);
    }
    bool fileTimeToLocalFileTime(FILETIME u, FILETIME& l, uint32_t&) override {
        l = shifted(u, offsetMinutes);
        return true;
    }
    std::string shortDateFormat() override { return dateFormat; }
    std::string dateSeparator() override { return dateSep; }
    std::string timeSeparator() override { return timeSep; }

private:
    static FILETIME shifted(FILETIME t, int32_t minutes) {
        return FILETIME{t.value + static_cast<uint64_t>(static_cast<int64_t>(minutes) * 600000000)};
    }
    bool convert(const SYSTEMTIME& in, SYSTEMTIME& out, int32_t minutes, bool fault, uint32_t& error) {
        FILETIME t;
        if (fault || !SystemTimeToFileTime(in, t) || !FileTimeToSystemTime(shifted(t, minutes), out)) {
            error = failCode;
            return false;
        }
        return true;
    }
};

}  // namespace stampra::test
