// The one way a call at the platform boundary fails: it gives its error code with its result.
// Codes are the system's (errno, GetLastError) or the program's own from 0x20000000 up; 0 is
// no failure. Both types are [[nodiscard]], so a failure cannot be dropped without a word.
#pragma once
#include <cstdint>
#include <utility>

namespace stampra {

// A call failed and the system said nothing of why.
inline constexpr uint32_t kErrorUnknown = 0x2000000F;

// The failure of a call, made by Fail(code); turns into a Status or any Result.
struct Failure {
    uint32_t error;
};
inline Failure Fail(uint32_t error) { return Failure{error != 0 ? error : kErrorUnknown}; }

// Whether a call that gives nothing back worked, and if not, why.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Failure failure) : error_(failure.error) {}  // NOLINT: return Fail(code);
    // From a code that is 0 on success, as some system calls give it.
    static Status FromCode(uint32_t error) { return error != 0 ? Status(Failure{error}) : Status(); }
    bool ok() const { return error_ == 0; }
    explicit operator bool() const { return ok(); }
    uint32_t error() const { return error_; }

private:
    uint32_t error_ = 0;
};

// A value, or the failure that left the call without one. Deliberately not convertible to bool:
// Result<bool> would read ambiguously; ask ok() and value().
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}         // NOLINT: return value;
    Result(Failure failure) : error_(failure.error) {}    // NOLINT: return Fail(code);
    bool ok() const { return error_ == 0; }
    uint32_t error() const { return error_; }
    Status status() const { return ok() ? Status() : Status(Failure{error_}); }

    // The value; a default one after a failure.
    T& value() & { return value_; }
    const T& value() const& { return value_; }
    T value() && { return std::move(value_); }  // by value: safe in a range-for over a call
    T* operator->() { return &value_; }
    const T* operator->() const { return &value_; }

private:
    T value_{};
    uint32_t error_ = 0;
};

}  // namespace stampra
