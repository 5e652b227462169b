#pragma once

#include <bit>
#include <cstdint>

// The pay rules' arithmetic: the x87's extended precision, computed with
// integers so that every machine prints the same statements. A value has a
// 64-bit significand and a 15-bit exponent, and each product, sum and
// difference is rounded to nearest, ties to even, as the x87 rounds with its
// precision control at extended. Converting to double rounds the 64-bit value
// once more, to double's precision and range, as the x87 does when it stores
// a result: that second rounding is part of the rules. With plain doubles
// some amounts come out a cent off (salary 780.3 with 90 daytime and 225
// night hours pays 1755.68 of overtime instead of 1755.67), and with more
// precision, such as IEEE quad, others do.
//
// Zeros, infinities and NaNs behave as on the x87 at round to nearest:
// x + (-x) is +0, an invalid operation (inf - inf, 0 * inf) gives the x87's
// default NaN, whose sign bit is set, and an operation on a NaN gives that
// NaN (of two, the one with the larger significand).
class extended {
public:
    // Exact, as the x87 loads an integer or a double.
    constexpr extended(std::int32_t value);
    constexpr extended(double value);

    friend extended operator*(extended a, extended b);
    friend extended operator+(extended a, extended b);
    friend extended operator-(extended a, extended b);

    // Rounded to nearest double, ties to even; beyond double's range,
    // infinity. A value in double's subnormal range is rounded once, straight
    // to the precision left there.
    explicit operator double() const;

    // Truncated toward zero and held at the 32-bit limits; a NaN gives the
    // lowest, as the x87's "integer indefinite" does.
    std::int32_t truncated() const;

    // The x87's encoding of the value: sign and biased exponent, then the
    // significand with its explicit integer bit, which only subnormals and
    // zero lack. For comparison with the hardware.
    struct encoding {
        std::uint16_t sign_exponent;
        std::uint64_t significand;

        static constexpr std::uint16_t sign_bit = 0x8000;
        static constexpr std::uint16_t exponent_bits = 0x7FFF;  // all ones: infinities and NaNs
        static constexpr int bias = 16383;
        static constexpr std::uint64_t integer_bit = std::uint64_t{1} << 63;
        static constexpr std::uint64_t quiet_bit = std::uint64_t{1} << 62;
    };
    constexpr encoding bits() const { return {sign_exponent_, significand_}; }

private:
    friend struct extended_arithmetic;

    constexpr extended(std::uint16_t sign_exponent, std::uint64_t significand)
        : significand_(significand), sign_exponent_(sign_exponent)
    {
    }

    std::uint64_t significand_;
    std::uint16_t sign_exponent_;
};

constexpr extended::extended(std::int32_t value) : extended(0, 0)
{
    using e = encoding;
    if (value == 0)
        return;
    std::uint64_t magnitude = value < 0 ? -static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    int shift = std::countl_zero(magnitude);
    significand_ = magnitude << shift;
    sign_exponent_ = static_cast<std::uint16_t>((value < 0 ? e::sign_bit : 0) | (e::bias + 63 - shift));
}

constexpr extended::extended(double value) : extended(0, 0)
{
    using e = encoding;
    auto bits = std::bit_cast<std::uint64_t>(value);
    std::uint16_t sign = (bits >> 63) ? e::sign_bit : 0;
    auto exponent = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (exponent == 0x7FF) {
        // A signalling NaN is made quiet as it is loaded.
        significand_ = e::integer_bit | (fraction << 11) | (fraction != 0 ? e::quiet_bit : 0);
        sign_exponent_ = sign | e::exponent_bits;
    } else if (exponent == 0) {
        // A subnormal double is a normal extended.
        if (fraction != 0) {
            int shift = std::countl_zero(fraction);
            significand_ = fraction << shift;
            sign_exponent_ = static_cast<std::uint16_t>(sign | (e::bias - 1022 - 52 + 63 - shift));
        } else {
            sign_exponent_ = sign;
        }
    } else {
        significand_ = e::integer_bit | (fraction << 11);
        sign_exponent_ = static_cast<std::uint16_t>(sign | (e::bias - 1023 + exponent));
    }
}
