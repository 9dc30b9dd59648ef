// Numeric notation of the analysis: Int, CInt, Sgn, Atn, pi, and checked conversions into
// 16- and 32-bit integers (round half to even, overflow error outside the range).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/errors.h"

namespace tavo {

// pi as the analysis writes it.
inline constexpr double kPi = 3.14159265358979;

// Int(x): the largest integer not above x.
inline double vb_int(double x) { return std::floor(x); }

// CInt(x) without the range check: nearest integer, halves to the even neighbour.
inline double round_half_even(double x)
{
    if (!std::isfinite(x)) raise_error(ErrorKind::overflow, "non-finite value rounded");
    return std::nearbyint(x);  // default rounding mode is to nearest, ties to even
}

inline double sgn(double x) { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); }
inline double atn(double x) { return std::atan(x); }

// Stores into a 16-bit integer: rounded half to even; overflow error outside -32768..32767.
inline std::int16_t to_int16(double x)
{
    const double r = round_half_even(x);
    if (r < -32768.0 || r > 32767.0) raise_error(ErrorKind::overflow, "16-bit overflow");
    return static_cast<std::int16_t>(r);
}

// Stores into a 32-bit integer: rounded half to even; overflow error outside the range.
inline std::int32_t to_int32(double x)
{
    const double r = round_half_even(x);
    if (r < -2147483648.0 || r > 2147483647.0) raise_error(ErrorKind::overflow, "32-bit overflow");
    return static_cast<std::int32_t>(r);
}

// CInt(x): the 16-bit conversion.
inline std::int16_t cint(double x) { return to_int16(x); }

// a / b, raising a division error instead of producing an infinity or NaN.
inline double checked_divide(double a, double b)
{
    if (b == 0.0) raise_error(ErrorKind::division_by_zero, "division by zero");
    const double q = a / b;
    if (!std::isfinite(q)) raise_error(ErrorKind::overflow, "overflow in division");
    return q;
}

// Square root that refuses a negative argument.
inline double checked_sqrt(double x)
{
    if (x < 0.0 || std::isnan(x)) raise_error(ErrorKind::invalid_argument, "square root of a negative number");
    return std::sqrt(x);
}

}  // namespace tavo
