#pragma once

// The x87's own extended format, where long double is it (x86), to hold the
// program's extended type to the hardware it imitates. Elsewhere the
// comparisons are skipped and say why.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "payroll/extended.h"

// x86 alone: m68k has the same format in another layout. Linux leaves the
// x87's precision control at extended, as the program's type computes.
#if defined(__x86_64__) || defined(__i386__)
inline constexpr bool long_double_is_x87 = LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384;
#else
inline constexpr bool long_double_is_x87 = false;
#endif

inline constexpr const char* no_x87_here =
    "long double is not the x87's extended format on this machine, so there is no hardware to compare with; "
    "the recorded statements, the cases of rules, and MPFR where it is installed check the arithmetic here";

// The encoding of an x87 value: its 64-bit significand, then its sign and
// exponent, in the little-endian order of x86.
inline extended::encoding hardware_bits(long double x)
{
    extended::encoding e{0, 0};
    if constexpr (long_double_is_x87 && sizeof x >= 10) {
        unsigned char bytes[sizeof x];
        std::memcpy(bytes, &x, sizeof x);
        std::memcpy(&e.significand, bytes, 8);
        std::memcpy(&e.sign_exponent, bytes + 8, 2);
    }
    return e;
}

inline bool same_bits(extended::encoding a, extended::encoding b)
{
    return a.sign_exponent == b.sign_exponent && a.significand == b.significand;
}

// A value computed both ways at once: in the program's type and on the x87.
struct x87_pair {
    extended ours;
    long double theirs;

    x87_pair(std::int32_t v) : ours(v), theirs(v) {}
    x87_pair(double v) : ours(v), theirs(v) {}
    x87_pair(extended o, long double t) : ours(o), theirs(t) {}

    bool agree() const { return same_bits(ours.bits(), hardware_bits(theirs)); }

    friend x87_pair operator*(x87_pair a, x87_pair b) { return {a.ours * b.ours, a.theirs * b.theirs}; }
    friend x87_pair operator+(x87_pair a, x87_pair b) { return {a.ours + b.ours, a.theirs + b.theirs}; }
    friend x87_pair operator-(x87_pair a, x87_pair b) { return {a.ours - b.ours, a.theirs - b.theirs}; }
};

// The pay rules' truncation of a long double, as they were written for the
// x87: toward zero, held at the 32-bit limits, a NaN the lowest.
inline std::int32_t x87_truncated(long double x)
{
    if (std::isnan(x))
        return INT32_MIN;
    if (x >= INT32_MAX)
        return INT32_MAX;
    if (x <= INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(x);
}

inline const extended& ours_of(const extended& x)
{
    return x;
}

inline const extended& ours_of(const x87_pair& x)
{
    return x.ours;
}
