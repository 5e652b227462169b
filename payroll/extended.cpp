#include "payroll/extended.h"

#include <cstdint>
#include <utility>

#include "payroll/wide.h"

namespace {

using encoding = extended::encoding;
constexpr std::uint16_t sign_bit = encoding::sign_bit;
constexpr std::uint16_t exponent_bits = encoding::exponent_bits;
constexpr std::uint64_t top_bit = std::uint64_t{1} << 63;

// A format rounded to: its precision in bits and the exponents of its
// normal numbers.
struct format {
    int precision;
    int lowest_exponent;
    int highest_exponent;
};

constexpr format extended_format{64, -16382, 16383};
constexpr format double_format{53, -1022, 1023};

// A rounded magnitude as a format encodes it: a normal number has the bit
// precision - 1 set and an exponent from the lowest to the highest; a
// subnormal one, or zero, has the exponent lowest - 1 and is worth
// significand * 2^(lowest - precision + 1); the exponent highest + 1 is an
// overflow, infinity at round to nearest.
struct rounded {
    std::uint64_t significand;
    int exponent;
};

// Rounds value * 2^(exponent - 127), the value with its top bit set, to
// nearest in `to`, ties to even. Below the format's normal range the
// precision is the bits left there: one rounding, straight to them.
template <format to>
inline rounded round_to(wide value, int exponent)
{
    int kept = exponent >= to.lowest_exponent ? to.precision : to.precision - (to.lowest_exponent - exponent);
    if (kept < 0)  // below half of the smallest subnormal
        return {0, to.lowest_exponent - 1};

    // At most 64 bits are kept: the dropped ones are the whole low word and
    // the high word's lowest `dropped_high`.
    int dropped_high = 64 - kept;
    std::uint64_t significand = dropped_high == 64 ? 0 : value.high >> dropped_high;
    bool above_half;
    bool half;
    if (dropped_high == 0) {
        above_half = value.low > top_bit;
        half = value.low == top_bit;
    } else {
        std::uint64_t rest = dropped_high == 64 ? value.high : value.high & ((std::uint64_t{1} << dropped_high) - 1);
        std::uint64_t halfway = std::uint64_t{1} << (dropped_high - 1);
        above_half = rest > halfway || (rest == halfway && value.low != 0);
        half = rest == halfway && value.low == 0;
    }
    if (above_half || (half && (significand & 1))) {
        significand++;
        bool carried;
        if constexpr (to.precision == 64)
            carried = significand == 0;
        else
            carried = (significand >> to.precision) != 0;
        // Rounded up to the next power of two (a subnormal cannot carry past
        // its precision).
        if (carried) {
            significand = std::uint64_t{1} << (to.precision - 1);
            exponent++;
        }
    }

    if (kept < to.precision) {
        // A subnormal rounded up to the smallest normal number is one.
        bool became_normal = (significand >> (to.precision - 1)) != 0;
        return {significand, became_normal ? to.lowest_exponent : to.lowest_exponent - 1};
    }
    if (exponent > to.highest_exponent)
        return {0, to.highest_exponent + 1};
    return {significand, exponent};
}

enum class kind { zero, finite, infinite, nan };

// A finite value other than zero as the arithmetic takes it: the
// significand normalised (the leading bit at 63) with the exponent of that
// bit, the encoding's limits left behind.
struct parts {
    bool negative;
    int exponent;
    std::uint64_t significand;
};

// Most operands are normal numbers, taken apart at once; the rest are
// looked at by kind first.
inline bool normal(encoding e)
{
    int biased = e.sign_exponent & exponent_bits;
    return biased != 0 && biased != exponent_bits;
}

inline parts parts_of_normal(encoding e)
{
    return {(e.sign_exponent & sign_bit) != 0, (e.sign_exponent & exponent_bits) - encoding::bias, e.significand};
}

struct unpacked {
    kind what;
    parts value;  // of a finite value; of the others, only the sign
};

unpacked unpack(encoding e)
{
    bool negative = (e.sign_exponent & sign_bit) != 0;
    int biased = e.sign_exponent & exponent_bits;
    if (biased == exponent_bits)
        return {(e.significand << 1) == 0 ? kind::infinite : kind::nan, {negative, 0, 0}};
    if (biased == 0) {
        if (e.significand == 0)
            return {kind::zero, {negative, 0, 0}};
        int shift = std::countl_zero(e.significand);
        return {kind::finite, {negative, extended_format.lowest_exponent - shift, e.significand << shift}};
    }
    return {kind::finite, parts_of_normal(e)};
}

}  // namespace

// What needs the encoding's constructor: the results the operations make.
struct extended_arithmetic {
    static extended make(bool negative, std::uint16_t biased, std::uint64_t significand)
    {
        return extended(static_cast<std::uint16_t>((negative ? sign_bit : 0) | biased), significand);
    }

    // The x87's "real indefinite": negative, quiet, with no payload.
    static extended default_nan() { return make(true, exponent_bits, encoding::integer_bit | encoding::quiet_bit); }

    static extended infinity(bool negative) { return make(negative, exponent_bits, encoding::integer_bit); }

    static extended zero(bool negative) { return make(negative, 0, 0); }

    static extended pack(bool negative, rounded r)
    {
        if (r.exponent > extended_format.highest_exponent)
            return infinity(negative);
        return make(negative, static_cast<std::uint16_t>(r.exponent - extended_format.lowest_exponent + 1),
                    r.significand);
    }

    static extended with_sign(extended a, bool negative)
    {
        return make(negative, a.sign_exponent_ & exponent_bits, a.significand_);
    }
};

namespace {

using arithmetic = extended_arithmetic;

// An operation on a NaN gives it back: of two, the one with the larger
// significand, and of two that differ only in sign, the positive one.
extended propagate(extended a, bool a_nan, extended b, bool b_nan)
{
    if (a_nan && b_nan) {
        auto x = a.bits();
        auto y = b.bits();
        if (x.significand != y.significand)
            return x.significand > y.significand ? a : b;
        return (x.sign_exponent & sign_bit) ? b : a;
    }
    return a_nan ? a : b;
}

inline extended finite_sum(parts x, parts y)
{
    if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand))
        std::swap(x, y);
    // Both with their leading bit at 126, which leaves room for a carry.
    wide big{x.significand >> 1, x.significand << 63};
    wide small = shift_right_jamming({y.significand >> 1, y.significand << 63}, x.exponent - y.exponent);
    wide sum = x.negative == y.negative ? big + small : big - small;
    if (is_zero(sum))
        return arithmetic::zero(false);
    int shift = leading_zeros(sum);
    return arithmetic::pack(x.negative, round_to<extended_format>(shift_left(sum, shift), x.exponent + 1 - shift));
}

// x + y, or x - y when `subtract`, where either is not a normal number.
extended unusual_sum(extended a, extended b, bool subtract)
{
    unpacked x = unpack(a.bits());
    unpacked y = unpack(b.bits());
    if (x.what == kind::nan || y.what == kind::nan)
        return propagate(a, x.what == kind::nan, b, y.what == kind::nan);
    y.value.negative ^= subtract;
    if (x.what == kind::infinite || y.what == kind::infinite) {
        if (x.what == y.what && x.value.negative != y.value.negative)
            return arithmetic::default_nan();
        return arithmetic::infinity(x.what == kind::infinite ? x.value.negative : y.value.negative);
    }
    if (y.what == kind::zero) {
        // -0 + -0 is -0; every other sum of zeros is +0.
        if (x.what == kind::zero)
            return arithmetic::zero(x.value.negative && y.value.negative);
        return a;
    }
    if (x.what == kind::zero)
        return arithmetic::with_sign(b, y.value.negative);
    return finite_sum(x.value, y.value);
}

inline extended finite_product(parts x, parts y)
{
    // Two significands in [2^63, 2^64) make a product in [2^126, 2^128).
    wide product = multiply(x.significand, y.significand);
    int exponent = x.exponent + y.exponent + 1;
    if (!(product.high & top_bit)) {
        product = shift_left(product, 1);
        exponent--;
    }
    return arithmetic::pack(x.negative != y.negative, round_to<extended_format>(product, exponent));
}

extended unusual_product(extended a, extended b)
{
    unpacked x = unpack(a.bits());
    unpacked y = unpack(b.bits());
    if (x.what == kind::nan || y.what == kind::nan)
        return propagate(a, x.what == kind::nan, b, y.what == kind::nan);
    bool negative = x.value.negative != y.value.negative;
    if (x.what == kind::infinite || y.what == kind::infinite) {
        if (x.what == kind::zero || y.what == kind::zero)
            return arithmetic::default_nan();
        return arithmetic::infinity(negative);
    }
    if (x.what == kind::zero || y.what == kind::zero)
        return arithmetic::zero(negative);
    return finite_product(x.value, y.value);
}

}  // namespace

extended operator*(extended a, extended b)
{
    if (normal(a.bits()) && normal(b.bits()))
        return finite_product(parts_of_normal(a.bits()), parts_of_normal(b.bits()));
    return unusual_product(a, b);
}

extended operator+(extended a, extended b)
{
    if (normal(a.bits()) && normal(b.bits()))
        return finite_sum(parts_of_normal(a.bits()), parts_of_normal(b.bits()));
    return unusual_sum(a, b, false);
}

extended operator-(extended a, extended b)
{
    if (normal(a.bits()) && normal(b.bits())) {
        parts y = parts_of_normal(b.bits());
        y.negative = !y.negative;
        return finite_sum(parts_of_normal(a.bits()), y);
    }
    return unusual_sum(a, b, true);
}

extended::operator double() const
{
    constexpr std::uint64_t infinite = std::uint64_t{0x7FF} << 52;
    unpacked x = unpack(bits());
    std::uint64_t sign = x.value.negative ? top_bit : 0;
    switch (x.what) {
    case kind::zero:
        return std::bit_cast<double>(sign);
    case kind::infinite:
        return std::bit_cast<double>(sign | infinite);
    case kind::nan:
        // The payload's leading bits, the quiet bit among them.
        return std::bit_cast<double>(sign | infinite | ((significand_ << 1) >> 12));
    case kind::finite:
        break;
    }
    rounded r = round_to<double_format>({x.value.significand, 0}, x.value.exponent);
    if (r.exponent > double_format.highest_exponent)
        return std::bit_cast<double>(sign | infinite);
    auto biased = static_cast<std::uint64_t>(r.exponent - double_format.lowest_exponent + 1);
    return std::bit_cast<double>(sign | (biased << 52) | (r.significand & ((std::uint64_t{1} << 52) - 1)));
}

std::int32_t extended::truncated() const
{
    constexpr std::int32_t lowest = INT32_MIN;
    constexpr std::int32_t highest = INT32_MAX;
    unpacked x = unpack(bits());
    switch (x.what) {
    case kind::zero:
        return 0;
    case kind::nan:
        return lowest;
    case kind::infinite:
        return x.value.negative ? lowest : highest;
    case kind::finite:
        break;
    }
    parts v = x.value;
    if (v.exponent >= 31)
        return v.negative ? lowest : highest;
    if (v.exponent < 0)
        return 0;
    auto magnitude = static_cast<std::int32_t>(v.significand >> (63 - v.exponent));
    return v.negative ? -magnitude : magnitude;
}
