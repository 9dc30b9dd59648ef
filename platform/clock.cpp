/*
 * Reads the operating system's local time for SystemClock.
 */
#include "platform/clock.h"

#include <ctime>

namespace tavo {

LocalTime SystemClock::now() const
{
    const std::time_t t = std::time(nullptr);
    std::tm parts{};
    // A failed conversion gives an all-zero time.
    if (::localtime_r(&t, &parts) == nullptr) return {};
    // The tm fields count years from 1900 and months from 0.
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
            parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

}  // namespace tavo
