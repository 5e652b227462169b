#pragma once

#include <bit>
#include <cstdint>

// An unsigned 128-bit number in two 64-bit words: the exact products and
// sums of the extended type's 64-bit significands. The two-word forms are
// the only ones where a compiler has no 128-bit integer (i386, armhf);
// where it has one, the product uses it.
struct wide {
    std::uint64_t high;
    std::uint64_t low;
};

inline wide multiply(std::uint64_t a, std::uint64_t b)
{
#if defined(__SIZEOF_INT128__) && !defined(PAYROLL_WITHOUT_INT128)
    unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
    constexpr std::uint64_t half = 0xFFFFFFFF;
    std::uint64_t a_high = a >> 32, a_low = a & half;
    std::uint64_t b_high = b >> 32, b_low = b & half;
    std::uint64_t low_low = a_low * b_low;
    std::uint64_t low_high = a_low * b_high;
    std::uint64_t high_low = a_high * b_low;
    std::uint64_t high_high = a_high * b_high;
    // The middle column holds at most three 32-bit terms: no overflow.
    std::uint64_t middle = (low_low >> 32) + (low_high & half) + (high_low & half);
    return {high_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32), (middle << 32) | (low_low & half)};
#endif
}

inline wide operator+(wide a, wide b)
{
    std::uint64_t low = a.low + b.low;
    return {a.high + b.high + (low < a.low), low};
}

// a - b, for a >= b.
inline wide operator-(wide a, wide b)
{
    return {a.high - b.high - (a.low < b.low), a.low - b.low};
}

inline bool is_zero(wide a)
{
    return (a.high | a.low) == 0;
}

inline int leading_zeros(wide a)
{
    return a.high != 0 ? std::countl_zero(a.high) : 64 + std::countl_zero(a.low);
}

// For 0 <= n < 128.
inline wide shift_left(wide a, int n)
{
    if (n == 0)
        return a;
    if (n < 64)
        return {(a.high << n) | (a.low >> (64 - n)), a.low << n};
    return {a.low << (n - 64), 0};
}

// Shifted right by n >= 0, with every bit shifted out ORed into the lowest
// bit kept ("jamming"): rounding later still sees that something was lost,
// and a sum or difference keeps its place relative to every rounding point
// above the lowest bit.
inline wide shift_right_jamming(wide a, int n)
{
    if (n == 0)
        return a;
    if (n >= 128)
        return {0, is_zero(a) ? 0u : 1u};
    std::uint64_t lost;
    wide kept;
    if (n < 64) {
        lost = a.low << (64 - n);
        kept = {a.high >> n, (a.low >> n) | (a.high << (64 - n))};
    } else if (n == 64) {
        lost = a.low;
        kept = {0, a.high};
    } else {
        lost = a.low | (a.high << (128 - n));
        kept = {0, a.high >> (n - 64)};
    }
    kept.low |= lost != 0;
    return kept;
}
