// The wall clock as the program reads it (local time, whole seconds), behind a seam so that
// dated outputs such as the revision archive's headers are the same on every test run.
#pragma once

namespace tavo {

// A local date and time: year in full, month 1..12, day 1..31, 24-hour clock.
struct LocalTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime now() const = 0;
};

// The operating system's local time.
class SystemClock final : public Clock {
public:
    LocalTime now() const override;
};

// A clock that always reads the time it was given.
class FixedClock final : public Clock {
public:
    explicit FixedClock(LocalTime time) : time_(time) {}
    void set(LocalTime time) { time_ = time; }
    LocalTime now() const override { return time_; }

private:
    LocalTime time_;
};

}  // namespace tavo
