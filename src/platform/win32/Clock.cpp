// The clock, time zones and the user's date format through kernel32.
#include <windows.h>

#include "base/TimeConvert.h"
#include "platform/win32/Backends.h"
#include "platform/win32/WinText.h"

namespace stampra::win32 {
namespace {

::SYSTEMTIME ToWin(const SYSTEMTIME& st) {
    return ::SYSTEMTIME{st.wYear, st.wMonth, st.wDayOfWeek, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
}

SYSTEMTIME FromWin(const ::SYSTEMTIME& st) {
    return SYSTEMTIME{st.wYear, st.wMonth, st.wDayOfWeek, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
}

::FILETIME ToWin(FILETIME ft) {
    return ::FILETIME{static_cast<DWORD>(ft.value & 0xFFFFFFFFu), static_cast<DWORD>(ft.value >> 32)};
}

FILETIME FromWin(const ::FILETIME& ft) {
    return FILETIME{(static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime};
}

// A locale string of the user's default locale as UTF-8; empty when the call fails.
std::string LocaleText(LCTYPE item) {
    wchar_t buffer[80];
    const int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, item, buffer, 80);
    if (length <= 1) return {};
    return Narrow(std::wstring_view(buffer, static_cast<size_t>(length - 1)));
}

class Win32Clock final : public Clock {
public:
    SYSTEMTIME localNow() override {
        ::SYSTEMTIME now;
        GetLocalTime(&now);
        return FromWin(now);
    }

    FILETIME utcNow() override {
        ::FILETIME now;
        GetSystemTimeAsFileTime(&now);
        return FromWin(now);
    }

    // Dates are checked before the zone calls: Wine's take 29 February of any year, where
    // Windows rejects it in common years.
    Result<SYSTEMTIME> utcToLocal(const SYSTEMTIME& utc) override { return convert(SystemTimeToTzSpecificLocalTime, utc); }

    Result<SYSTEMTIME> localToUtc(const SYSTEMTIME& local) override { return convert(TzSpecificLocalTimeToSystemTime, local); }

    Result<FILETIME> fileTimeToLocalFileTime(FILETIME utc) override {
        const ::FILETIME in = ToWin(utc);
        ::FILETIME out;
        if (!FileTimeToLocalFileTime(&in, &out)) return Fail(GetLastError());
        return FromWin(out);
    }

    std::string shortDateFormat() override { return LocaleText(LOCALE_SSHORTDATE); }
    std::string dateSeparator() override { return LocaleText(LOCALE_SDATE); }
    std::string timeSeparator() override { return LocaleText(LOCALE_STIME); }

private:
    using ZoneCall = BOOL(WINAPI*)(const TIME_ZONE_INFORMATION*, const ::SYSTEMTIME*, ::SYSTEMTIME*);

    // With the zone currently set on the system (no zone passed).
    static Result<SYSTEMTIME> convert(ZoneCall call, const SYSTEMTIME& from) {
        FILETIME unused;
        if (!SystemTimeToFileTime(from, unused)) return Fail(ERROR_INVALID_PARAMETER);
        const ::SYSTEMTIME in = ToWin(from);
        ::SYSTEMTIME out;
        if (!call(nullptr, &in, &out)) return Fail(GetLastError());
        return FromWin(out);
    }
};

}  // namespace

std::unique_ptr<Clock> makeClock() { return std::make_unique<Win32Clock>(); }

}  // namespace stampra::win32
