// The change objects: each date part of the command line becomes one, kept in changeList and
// run over the local time of every selected date field.
#pragma once
#include <cstdint>
#include <string>

#include "platform/Types.h"

namespace stampra {

struct RunContext;

class TChange {
public:
    virtual ~TChange() = default;
    // Alters st in place; sets hasChanged when it altered or set st, never clears it.
    virtual void change(SYSTEMTIME& st, bool& hasChanged) = 0;
    // The full path of the entry whose field is about to change.
    virtual void adviseFilename(const std::string& filename) { (void)filename; }
};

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

class TChangeYear final : public TChangeTo {
public:
    TChangeYear(RunContext& run, uint16_t v, bool quiet) { create(run, v, quiet); }
    void change(SYSTEMTIME& st, bool& hasChanged) override { setField(st.wYear, hasChanged); }

protected:
    void setConstraints() override { setConstraint("Year", 1601, 2199); }
};

class TChangeMonth final : public TChangeTo {
public:
    TChangeMonth(RunContext& run, uint16_t v, bool quiet) { create(run, v, quiet); }
    void change(SYSTEMTIME& st, bool& hasChanged) override { setField(st.wMonth, hasChanged); }

protected:
    void setConstraints() override { setConstraint("Month", 1, 12); }
};

class TChangeDay final : public TChangeTo {
public:
    TChangeDay(RunContext& run, uint16_t v, bool quiet) { create(run, v, quiet); }
    void change(SYSTEMTIME& st, bool& hasChanged) override { setField(st.wDay, hasChanged); }

protected:
    void setConstraints() override { setConstraint("Day", 1, 31); }
};

class TChangeHour final : public TChangeTo {
public:
    TChangeHour(RunContext& run, uint16_t v, bool quiet) { create(run, v, quiet); }
    void change(SYSTEMTIME& st, bool& hasChanged) override { setField(st.wHour, hasChanged); }

protected:
    void setConstraints() override { setConstraint("Hour", 0, 23); }
};

class TChangeMinute final : public TChangeTo {
public:
    TChangeMinute(RunContext& run, uint16_t v, bool quiet) { create(run, v, quiet); }
    void change(SYSTEMTIME& st, bool& hasChanged) override { setField(st.wMinute, hasChanged); }

protected:
    void setConstraints() override { setConstraint("Minute", 0, 59); }
};

class TChangeSecond final : public TChangeTo {
public:
    TChangeSecond(RunContext& run, uint16_t v, bool quiet) { create(run, v, quiet); }
    void change(SYSTEMTIME& st, bool& hasChanged) override { setField(st.wSecond, hasChanged); }

protected:
    void setConstraints() override { setConstraint("Second", 0, 59); }
};

class TChangeMSecond final : public TChangeTo {
public:
    TChangeMSecond(RunContext& run, uint16_t v, bool quiet) { create(run, v, quiet); }
    void change(SYSTEMTIME& st, bool& hasChanged) override { setField(st.wMilliseconds, hasChanged); }

protected:
    void setConstraints() override { setConstraint("Millisecond", 0, 999); }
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
