// The change objects: each date part of the command line becomes one, kept in changeList and
// run over the local time of every selected date field.
#pragma once
#include <cstdint>
#include <string>

#include "base/Types.h"
#include "run/Change.h"

namespace stampra {

struct RunContext;

// Sets one component of the local time to a fixed value, checked against the component's
// range when made.
class TChangeTo : public TChange {
public:
    int32_t value = 0;
    std::string name;
    int32_t min = 0;
    int32_t max = 0;

protected:
    virtual void setConstraints() = 0;
    // The body of every component constructor: store, check the range, announce the value
    // on standard output unless quiet.
    void create(RunContext& run, uint16_t newValue, bool quiet);
    void checkValid() const;
    void setConstraint(const char* componentName, int32_t low, int32_t high);
    void setField(uint16_t& field, bool& hasChanged) const;
};

// One component of the local time with its name and valid range; the seven classes below
// differ only in these.
template <const char* Name, int32_t Min, int32_t Max, uint16_t SYSTEMTIME::*Field>
class TChangeComponent : public TChangeTo {
public:
    TChangeComponent(RunContext& run, uint16_t v, bool quiet) { create(run, v, quiet); }
    void change(SYSTEMTIME& st, bool& hasChanged) override { setField(st.*Field, hasChanged); }

protected:
    void setConstraints() override { setConstraint(Name, Min, Max); }
};

inline constexpr char kYearName[] = "Year";
inline constexpr char kMonthName[] = "Month";
inline constexpr char kDayName[] = "Day";
inline constexpr char kHourName[] = "Hour";
inline constexpr char kMinuteName[] = "Minute";
inline constexpr char kSecondName[] = "Second";
inline constexpr char kMSecondName[] = "Millisecond";

class TChangeYear final : public TChangeComponent<kYearName, 1601, 2199, &SYSTEMTIME::wYear> {
    using TChangeComponent::TChangeComponent;
};
class TChangeMonth final : public TChangeComponent<kMonthName, 1, 12, &SYSTEMTIME::wMonth> {
    using TChangeComponent::TChangeComponent;
};
class TChangeDay final : public TChangeComponent<kDayName, 1, 31, &SYSTEMTIME::wDay> {
    using TChangeComponent::TChangeComponent;
};
class TChangeHour final : public TChangeComponent<kHourName, 0, 23, &SYSTEMTIME::wHour> {
    using TChangeComponent::TChangeComponent;
};
class TChangeMinute final : public TChangeComponent<kMinuteName, 0, 59, &SYSTEMTIME::wMinute> {
    using TChangeComponent::TChangeComponent;
};
class TChangeSecond final : public TChangeComponent<kSecondName, 0, 59, &SYSTEMTIME::wSecond> {
    using TChangeComponent::TChangeComponent;
};
class TChangeMSecond final : public TChangeComponent<kMSecondName, 0, 999, &SYSTEMTIME::wMilliseconds> {
    using TChangeComponent::TChangeComponent;
};

// which: 1 the creation date, 2 the last access date, any other value the modified date.
class TChangeToRefFile final : public TChange {
public:
    SYSTEMTIME refFile{};

    // Reads the reference date at once; raises "Couldn't open reference file <name>".
    TChangeToRefFile(RunContext& run, const std::string& filename, int32_t which, bool quiet);
    void change(SYSTEMTIME& st, bool& hasChanged) override;
};

// Shifts the local wall-clock time by a fixed amount of 100-ns ticks.
class TChangeAdd : public TChange {
public:
    int64_t addAmount = 0;

    explicit TChangeAdd(int64_t amount) : addAmount(amount) {}
    void change(SYSTEMTIME& st, bool& hasChanged) override;

protected:
    void shift(SYSTEMTIME& st, bool& hasChanged, bool subtract) const;
};

class TChangeSubtract final : public TChangeAdd {
public:
    explicit TChangeSubtract(int64_t amount) : TChangeAdd(amount) {}
    void change(SYSTEMTIME& st, bool& hasChanged) override;
};

// which: 1 the modified date, 2 the last access date, 3 the creation date of the entry in hand.
class TChangeToOtherDateField final : public TChange {
public:
    int32_t which = 0;

    TChangeToOtherDateField(RunContext& run, int32_t which);
    void change(SYSTEMTIME& st, bool& hasChanged) override;

private:
    RunContext& run_;
};

// A file time as local broken-down time with the zone rule in force at that date. false
// (and local untouched) when either step fails.
bool FileTimeToLocalTime(RunContext& run, FILETIME time, SYSTEMTIME& local);

}  // namespace stampra
