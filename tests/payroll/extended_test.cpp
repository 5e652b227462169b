// The program's extended type against two oracles: the x87 itself, where
// long double is its format, and MPFR at 64-bit precision with the x87's
// exponent range. Operands are weighted toward the hard places: ties at the
// 64th bit, sums that nearly cancel, products next to an integer, huge and
// tiny magnitudes, subnormal doubles, results beyond double's range, zeros of
// both signs, infinities and NaNs.
#include "payroll/extended.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "payroll/compute_pay.h"
#include "support/x87.h"

#ifdef PAYROLL_HAVE_MPFR
#include <stdint.h>  // before mpfr.h, for its intmax_t functions
#include <mpfr.h>
#endif

namespace {

// Fewer under the sanitizers, which are there for undefined behaviour and
// make each round many times slower.
#ifdef __SANITIZE_ADDRESS__
constexpr long hardware_rounds = 2'000'000;
#else
constexpr long hardware_rounds = 10'000'000;
#endif
constexpr long mpfr_rounds = hardware_rounds / 10;

std::string hex(extended::encoding e)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04x:%016llx", e.sign_exponent, static_cast<unsigned long long>(e.significand));
    return text;
}

std::string hex(double d)
{
    return hex(extended(d).bits()) + " (" + std::to_string(d) + ")";
}

// Random operands. Doubles are made from bit patterns, exact scalings and
// strtod, and the one quotient goes through a volatile, so that every
// operand is the same on both sides whatever the compiler does with
// doubles (i386 keeps them in x87 registers, unrounded).
class operands {
public:
    explicit operands(std::uint64_t seed) : random_(seed) {}

    std::uint64_t bits() { return random_(); }
    int below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }
    bool coin() { return random_() & 1; }

    // A double of `length` significant bits, the lowest set, scaled by 2^power.
    double odd(int length, int power)
    {
        std::uint64_t m = (bits() & ((std::uint64_t{1} << (length - 1)) - 1)) | (std::uint64_t{1} << (length - 1)) | 1;
        return std::ldexp(static_cast<double>(m), power);
    }

    double with_exponent(int exponent)  // a full random fraction
    {
        std::uint64_t sign = coin() ? std::uint64_t{1} << 63 : 0;
        auto biased = static_cast<std::uint64_t>(exponent + 1023);
        return std::bit_cast<double>(sign | (biased << 52) | (bits() >> 12));
    }

    double any_double()
    {
        double sign = coin() ? -1.0 : 1.0;
        switch (below(20)) {
        case 0: case 1: case 2: case 3: case 4: case 5:
            return with_exponent(below(110) - 40);
        case 6: case 7:  // short significands make exact sums and ties likely
            return std::copysign(odd(1 + below(20), below(60) - 30), sign);
        case 8: case 9:
            return with_exponent(below(2046) - 1022);
        case 10:  // subnormal
            return std::bit_cast<double>((coin() ? std::uint64_t{1} << 63 : 0) | (bits() >> (12 + below(52))));
        case 11:
            return with_exponent(1023 - below(4));
        case 12:
            return with_exponent(-1022 + below(8));
        case 13:
            return std::copysign(0.0, sign);
        case 14:
            return std::copysign(std::numeric_limits<double>::infinity(), sign);
        case 15: {  // NaN, quiet or signalling, with a random payload
            std::uint64_t fraction = bits() >> 12;
            return std::bit_cast<double>((std::uint64_t{coin()} << 63) | (std::uint64_t{0x7FF} << 52) |
                                         (fraction ? fraction : 1));
        }
        default:  // an amount in cents, as typed
            return std::strtod((std::to_string(static_cast<long long>(bits() % 10'000'000'000)) + "e-2").c_str(),
                               nullptr) * sign;
        }
    }

    std::int32_t any_int()
    {
        switch (below(8)) {
        case 0: case 1: case 2:
            return below(601) - 300;
        case 3: case 4:
            return static_cast<std::int32_t>(bits());
        case 5: {
            auto power = static_cast<std::int32_t>(std::uint32_t{1} << below(31));
            return (coin() ? power : -power) + below(3) - 1;
        }
        default: {
            constexpr std::int32_t extremes[] = {INT32_MIN, INT32_MAX, INT32_MIN + 1, -1, 0, 1};
            return extremes[below(6)];
        }
        }
    }

    // Any value the operations can make: a double or an integer, products
    // with every bit of the significand in use, and long products that reach
    // the ends of the extended range.
    template <class V>
    V value()
    {
        switch (below(20)) {
        case 0: case 1: case 2: case 3: case 4: case 5: case 6:
            return V(any_double());
        case 7: case 8: case 9:
            return V(any_int());
        case 10: case 11: case 12: case 13: case 14:
            return V(any_double()) * V(any_double());
        case 15: case 16:
            return V(any_int()) * V(any_double());
        default: {
            bool huge = coin();
            V product = V(with_exponent(huge ? 900 + below(124) : -1022 + below(124)));
            for (int k = below(24); k > 0; k--)
                product = product * V(with_exponent(huge ? 900 + below(124) : -1022 + below(124)));
            return product;
        }
        }
    }

private:
    std::mt19937_64 random_;
};

// The exponent of a finite value's leading bit.
int exponent_of(extended x)
{
    extended::encoding e = x.bits();
    int biased = e.sign_exponent & 0x7FFF;
    if (biased == 0)
        return -16382 - std::countl_zero(e.significand);
    return biased - 16383;
}

bool finite_nonzero(extended x)
{
    extended::encoding e = x.bits();
    return (e.sign_exponent & 0x7FFF) != 0x7FFF && e.significand != 0;
}

// Operand pairs for each operation, half of them from the hard places.
template <class V>
struct product_operands {
    std::pair<V, V> operator()(operands& r)
    {
        switch (r.below(4)) {
        case 0: {  // odd times odd, 65 or 66 bits long: a tie at the 64th bit, or close
            int length = 13 + r.below(40);
            int other = 65 + r.below(2) - length;
            return {V(r.odd(length, r.below(100) - 50)), V(r.odd(other, r.below(100) - 50))};
        }
        case 1:  // an hour count by an amount, exact or tied
            return {V(r.any_int()), V(r.odd(35 - r.below(4), r.below(40) - 20))};
        default:
            return {r.value<V>(), r.value<V>()};
        }
    }
};

template <class V>
struct sum_operands {
    std::pair<V, V> operator()(operands& r)
    {
        switch (r.below(5)) {
        case 0: {  // a full significand and something at or below half its last bit
            V x = V(r.any_double()) * V(r.any_double());
            if (!finite_nonzero(ours_of(x)))
                return {x, V(r.any_double())};
            int below_half = r.coin() ? 0 : r.below(70);
            double tail = std::ldexp(r.coin() ? 1.0 : static_cast<double>(1 + 2 * r.below(4)),
                                     exponent_of(ours_of(x)) - 64 - below_half);
            return {x, V(r.coin() ? tail : -tail)};
        }
        case 1: {  // nearly cancelling: the same product but for a few units in the last place
            double a = r.any_double();
            double b = r.any_double();
            double c = b;
            for (int k = 1 + r.below(3); k > 0; k--)
                c = std::nextafter(c, r.coin() ? INFINITY : -INFINITY);
            return {V(a) * V(b), V(a) * V(c)};
        }
        case 2: {  // daytime and night hours in the ratio 1.2
            int k = 1 + r.below(1000);
            double sal = r.any_double();
            return {V(-6 * k) * V(sal), V(5 * k) * V(1.2) * V(sal)};
        }
        default:
            return {r.value<V>(), r.value<V>()};
        }
    }
};

template <class V>
V stored_operand(operands& r)
{
    switch (r.below(5)) {
    case 0: {  // a double and a tail at its half-way point, or around it
        double d = r.with_exponent(r.below(2046) - 1022);
        int ulp = std::max(exponent_of(extended(d)) - 52, -1074);
        double tail = std::ldexp(1.0, ulp - 1 - (r.coin() ? 0 : r.below(12)));
        V x = V(d) + V(r.coin() ? tail : -tail);
        return r.coin() ? x : x + V(std::ldexp(r.coin() ? 1.0 : -1.0, ulp - 64 + r.below(10)));
    }
    case 1: {  // in double's subnormal range with a full 64-bit significand
        return V(r.with_exponent(-1022 + r.below(3)) * (r.coin() ? 1 : -1)) *
               V(std::ldexp(1.0, -1 - r.below(54))) * V(r.with_exponent(0));
    }
    case 2: {  // around the largest double
        V x = V(std::numeric_limits<double>::max());
        return x + V(std::ldexp(r.coin() ? 1.0 : -1.0, 969 + r.below(3))) * V(r.with_exponent(0));
    }
    default:
        return r.value<V>();
    }
}

template <class V>
V truncated_operand(operands& r)
{
    switch (r.below(3)) {
    case 0: {  // an integer and a small fraction, either way
        V n = V(r.any_int()) * V(r.coin() ? 1 : 2);
        return n + V(std::ldexp(r.coin() ? 1.0 : -1.0, -r.below(72)));
    }
    case 1: {  // absences times a salary share next to a whole amount
        std::int32_t fal = r.below(2001) - 1000;
        if (fal == 0)
            fal = 1;
        volatile double share = static_cast<double>(r.any_int() % 1'000'000) * 160.0 / fal;
        double sal = share;
        for (int k = r.below(4); k > 0; k--)
            sal = std::nextafter(sal, r.coin() ? INFINITY : -INFINITY);
        return V(fal) * (V(sal) * V(0.00625));
    }
    default:
        return r.value<V>();
    }
}

#define SKIP_WITHOUT_X87() \
    if (!long_double_is_x87) \
    GTEST_SKIP() << no_x87_here

std::string show(const x87_pair& x)
{
    return "ours " + hex(x.ours.bits()) + ", the x87's " + hex(hardware_bits(x.theirs));
}

// Each operation over random operands, the operands themselves made both
// ways and checked first.
template <class make_pair, class operation>
void hold_to_the_x87(operation apply)
{
    operands r(0x9e3779b97f4a7c15);
    make_pair make;
    for (long k = 0; k < hardware_rounds; k++) {
        auto [a, b] = make(r);
        ASSERT_TRUE(a.agree() && b.agree()) << "operand " << show(a.agree() ? b : a);
        x87_pair result = apply(a, b);
        ASSERT_TRUE(result.agree()) << show(a) << " and " << show(b) << " give " << show(result);
    }
}

TEST(extended_against_the_x87, multiplies)
{
    SKIP_WITHOUT_X87();
    hold_to_the_x87<product_operands<x87_pair>>([](x87_pair a, x87_pair b) { return a * b; });
}

TEST(extended_against_the_x87, adds)
{
    SKIP_WITHOUT_X87();
    hold_to_the_x87<sum_operands<x87_pair>>([](x87_pair a, x87_pair b) { return a + b; });
}

TEST(extended_against_the_x87, subtracts)
{
    SKIP_WITHOUT_X87();
    hold_to_the_x87<sum_operands<x87_pair>>([](x87_pair a, x87_pair b) { return a - b; });
}

TEST(extended_against_the_x87, takes_in_doubles_and_integers_exactly)
{
    SKIP_WITHOUT_X87();
    operands r(1);
    for (long k = 0; k < hardware_rounds; k++) {
        double d = r.any_double();
        std::int32_t i = r.any_int();
        ASSERT_TRUE(x87_pair(d).agree()) << hex(d);
        ASSERT_TRUE(x87_pair(i).agree()) << i;
    }
}

TEST(extended_against_the_x87, stores_to_double)
{
    SKIP_WITHOUT_X87();
    operands r(2);
    for (long k = 0; k < hardware_rounds; k++) {
        x87_pair x = stored_operand<x87_pair>(r);
        ASSERT_TRUE(x.agree()) << show(x);
        auto ours = std::bit_cast<std::uint64_t>(static_cast<double>(x.ours));
        auto theirs = std::bit_cast<std::uint64_t>(static_cast<double>(x.theirs));
        ASSERT_EQ(theirs, ours) << show(x);
    }
}

TEST(extended_against_the_x87, truncates_toward_zero_within_32_bits)
{
    SKIP_WITHOUT_X87();
    operands r(3);
    for (long k = 0; k < hardware_rounds; k++) {
        x87_pair x = truncated_operand<x87_pair>(r);
        ASSERT_TRUE(x.agree()) << show(x);
        ASSERT_EQ(x87_truncated(x.theirs), x.ours.truncated()) << show(x);
    }
}

// The pay rules as they were written for the x87, in long double.
struct x87_pay {
    double hes, slf, slb, inss, ir, slq;
    std::int32_t fal;
};

x87_pay x87_compute_pay(const dadfunc& f)
{
    using ld = long double;
    x87_pay p{};
    p.hes = static_cast<double>((f.hed * ld{f.sal} + f.hen * ld{1.2} * f.sal) * ld{0.00625});
    p.slf = static_cast<double>(f.dp * ld{0.05} * ld{270});
    p.slb = static_cast<double>(ld{f.sal} + p.slf + p.hes);
    p.inss = static_cast<double>(ld{f.sal} * ld{0.08});
    p.fal = x87_truncated(f.fal * (ld{f.sal} * ld{0.00625}));
    p.ir = static_cast<double>(ld{p.slb} * ld{0.13});
    p.slq = static_cast<double>(ld{p.slb} - p.inss - p.fal - f.val - p.ir);
    return p;
}

TEST(extended_against_the_x87, computes_the_same_pay)
{
    SKIP_WITHOUT_X87();
    operands r(4);
    auto bits = [](double d) { return std::bit_cast<std::uint64_t>(d); };
    for (long k = 0; k < hardware_rounds; k++) {
        dadfunc f{};
        // The reader gives finite salaries only.
        do
            f.sal = r.any_double();
        while (!std::isfinite(f.sal));
        int k_ratio = 1 + r.below(500);
        bool ratio = r.below(4) == 0;
        f.hed = ratio ? -6 * k_ratio : r.any_int();
        f.hen = ratio ? 5 * k_ratio : r.any_int();
        f.dp = r.any_int();
        f.fal = r.any_int();
        do
            f.val = r.any_double();
        while (!std::isfinite(f.val));
        x87_pay expected = x87_compute_pay(f);
        compute_pay(f);
        ASSERT_TRUE(bits(expected.hes) == bits(f.hes) && bits(expected.slf) == bits(f.slf) &&
                    bits(expected.slb) == bits(f.slb) && bits(expected.inss) == bits(f.inss) &&
                    expected.fal == f.fal && bits(expected.ir) == bits(f.ir) && bits(expected.slq) == bits(f.slq))
            << "salary " << hex(f.sal) << ", hours " << f.hed << " and " << f.hen << ", dependents " << f.dp
            << ", vouchers " << hex(f.val) << ": hes " << f.hes << " against " << expected.hes << ", slq " << f.slq
            << " against " << expected.slq << ", fal " << f.fal << " against " << expected.fal;
    }
}

// Cases that show a rule at a glance, checked on every machine.
TEST(extended, rounds_ties_to_even_at_the_64th_bit)
{
    // (2^32 + 1)^2 = 2^64 + 2^33 + 1 needs 65 bits: its last is a tie,
    // rounded down to the even 2^64 + 2^33.
    extended tie = extended(4294967297.0) * extended(4294967297.0);
    EXPECT_EQ(0x8000000100000000u, tie.bits().significand);
    // (2^32 + 1)(2^32 + 3) = 2^64 + 2^34 + 3, a tie above an odd
    // significand: rounded up.
    extended up = extended(4294967297.0) * extended(4294967299.0);
    EXPECT_EQ(0x8000000200000002u, up.bits().significand);
}

TEST(extended, keeps_the_x87s_exponent_range_until_a_store)
{
    // 1e308 * 10 overflows double but not extended, and an 160th of it is
    // a double again.
    extended hes = extended(10) * extended(1e308) * extended(0.00625);
    EXPECT_EQ(6.25e306, static_cast<double>(hes));
    EXPECT_TRUE(std::isinf(static_cast<double>(extended(10) * extended(1e308))));
}

TEST(extended, stores_a_subnormal_with_one_rounding)
{
    // 2^-1075 * (1 + 2^-60) in extended is above half of the smallest
    // subnormal: rounded once it is 2^-1074. Rounded to 53 bits first, it
    // would be the tie 2^-1075 and then 0.
    extended x = (extended(1.0) + extended(std::ldexp(1.0, -60))) * extended(std::ldexp(1.0, -1074)) * extended(0.5);
    EXPECT_EQ(std::ldexp(1.0, -1074), static_cast<double>(x));
}

TEST(extended, gives_zeros_their_signs)
{
    auto sign_of = [](extended x) { return std::signbit(static_cast<double>(x)); };
    EXPECT_FALSE(sign_of(extended(2.5) + extended(-2.5)));
    EXPECT_FALSE(sign_of(extended(2.5) - extended(2.5)));
    EXPECT_TRUE(sign_of(extended(-0.0) + extended(-0.0)));
    EXPECT_FALSE(sign_of(extended(-0.0) + extended(0.0)));
    EXPECT_TRUE(sign_of(extended(-0.0) - extended(0.0)));
    EXPECT_TRUE(sign_of(extended(0) * extended(-3.0)));
    // A negative salary with no hours.
    EXPECT_TRUE(sign_of((extended(0) * extended(-100.0) + extended(0) * extended(1.2) * extended(-100.0)) *
                        extended(0.00625)));
}

TEST(extended, makes_the_x87s_default_nan_with_its_sign_bit_set)
{
    double inf = std::numeric_limits<double>::infinity();
    for (extended nan : {extended(inf) - extended(inf), extended(inf) + extended(-inf), extended(0) * extended(inf)}) {
        double stored = static_cast<double>(nan);
        EXPECT_TRUE(std::isnan(stored));
        EXPECT_TRUE(std::signbit(stored));
        EXPECT_EQ(0xFFFFu, nan.bits().sign_exponent);
        EXPECT_EQ(0xC000000000000000u, nan.bits().significand);
    }
    // An operation on a NaN gives it back, quiet.
    double payload = std::bit_cast<double>(std::uint64_t{0x7FF0000000000123});
    extended quiet = extended(payload) + extended(1.0);
    EXPECT_EQ(std::uint64_t{0x7FF8000000000123}, std::bit_cast<std::uint64_t>(static_cast<double>(quiet)));
}

// Of two NaNs that differ only in sign, the positive one, whatever the order.
TEST(extended, gives_back_the_positive_of_two_nans_alike)
{
    double positive = std::bit_cast<double>(std::uint64_t{0x7FF8000000000000});
    double negative = std::bit_cast<double>(std::uint64_t{0xFFF8000000000000});
    for (auto [a, b] : {std::pair{positive, negative}, std::pair{negative, positive}}) {
        for (extended x : {extended(a) + extended(b), extended(a) - extended(b), extended(a) * extended(b)})
            EXPECT_EQ(0x7FFFu, x.bits().sign_exponent);
        if (long_double_is_x87) {
            EXPECT_TRUE((x87_pair(a) + x87_pair(b)).agree());
            EXPECT_TRUE((x87_pair(a) * x87_pair(b)).agree());
            EXPECT_TRUE((x87_pair(a) - x87_pair(b)).agree());
        }
    }
}

TEST(extended, truncates_within_the_32_bit_limits)
{
    EXPECT_EQ(18, (extended(3) * (extended(1000.0) * extended(0.00625))).truncated());
    EXPECT_EQ(-18, (extended(-3) * (extended(1000.0) * extended(0.00625))).truncated());
    EXPECT_EQ(INT32_MAX, extended(2147483647.9).truncated());
    EXPECT_EQ(INT32_MAX, extended(2147483648.0).truncated());
    EXPECT_EQ(2147483647, (extended(2147483648.0) - extended(std::ldexp(1.0, -32))).truncated());
    EXPECT_EQ(INT32_MIN, extended(-2147483648.0).truncated());
    EXPECT_EQ(INT32_MAX, extended(1e300).truncated());
    EXPECT_EQ(INT32_MIN, extended(-2147483648.9).truncated());
    EXPECT_EQ(-2147483647, extended(-2147483647.9).truncated());
    EXPECT_EQ(INT32_MIN, extended(-1e300).truncated());
    EXPECT_EQ(0, extended(-0.75).truncated());
    EXPECT_EQ(INT32_MIN, (extended(0) * extended(INFINITY)).truncated());
}

#ifdef PAYROLL_HAVE_MPFR

// MPFR set to the x87's format: 64 bits, and exponents from the smallest
// subnormal (2^-16445, 0.5 * 2^-16444 as MPFR writes it) to the largest
// finite value (below 2^16384).
class mpfr_number {
public:
    mpfr_number() { mpfr_init2(value_, 64); }
    ~mpfr_number() { mpfr_clear(value_); }
    mpfr_number(const mpfr_number&) = delete;
    mpfr_number& operator=(const mpfr_number&) = delete;
    mpfr_ptr get() { return value_; }

private:
    mpfr_t value_;
};

class extended_against_mpfr : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mpfr_set_emin(-16444) == 0 && mpfr_set_emax(16384) == 0);
    }
};

// The exact value of a finite extended.
void set_exactly(mpfr_ptr to, extended x)
{
    extended::encoding e = x.bits();
    bool negative = e.sign_exponent & 0x8000;
    int biased = e.sign_exponent & 0x7FFF;
    if (e.significand == 0) {
        mpfr_set_zero(to, negative ? -1 : 1);
        return;
    }
    mpfr_set_uj(to, e.significand, MPFR_RNDN);
    mpfr_mul_2si(to, to, (biased == 0 ? 1 : biased) - 16383 - 63, MPFR_RNDN);
    if (negative)
        mpfr_neg(to, to, MPFR_RNDN);
}

bool finite(extended x)
{
    return (x.bits().sign_exponent & 0x7FFF) != 0x7FFF;
}

template <class make_pair, class operation>
void hold_to_mpfr(int (*mpfr_operation)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t), operation apply)
{
    operands r(0x2545f4914f6cdd1d);
    make_pair make;
    mpfr_number a, b, expected, got;
    for (long k = 0; k < mpfr_rounds; k++) {
        auto [x, y] = make(r);
        extended result = apply(x, y);
        if (!finite(x) || !finite(y))
            continue;
        set_exactly(a.get(), x);
        set_exactly(b.get(), y);
        int ternary = mpfr_operation(expected.get(), a.get(), b.get(), MPFR_RNDN);
        ternary = mpfr_check_range(expected.get(), ternary, MPFR_RNDN);
        mpfr_subnormalize(expected.get(), ternary, MPFR_RNDN);
        if (mpfr_inf_p(expected.get())) {
            ASSERT_TRUE(!finite(result) && result.bits().significand == extended::encoding::integer_bit)
                << hex(x.bits()) << " and " << hex(y.bits()) << " give " << hex(result.bits());
            ASSERT_EQ(mpfr_signbit(expected.get()) != 0, (result.bits().sign_exponent & 0x8000) != 0);
            continue;
        }
        ASSERT_TRUE(finite(result)) << hex(x.bits()) << " and " << hex(y.bits());
        set_exactly(got.get(), result);
        ASSERT_TRUE(mpfr_equal_p(expected.get(), got.get()) &&
                    mpfr_signbit(expected.get()) == mpfr_signbit(got.get()))
            << hex(x.bits()) << " and " << hex(y.bits()) << " give " << hex(result.bits());
    }
}

TEST_F(extended_against_mpfr, multiplies)
{
    hold_to_mpfr<product_operands<extended>>(mpfr_mul, [](extended a, extended b) { return a * b; });
}

TEST_F(extended_against_mpfr, adds)
{
    hold_to_mpfr<sum_operands<extended>>(mpfr_add, [](extended a, extended b) { return a + b; });
}

TEST_F(extended_against_mpfr, subtracts)
{
    hold_to_mpfr<sum_operands<extended>>(mpfr_sub, [](extended a, extended b) { return a - b; });
}

TEST_F(extended_against_mpfr, stores_to_double_with_one_rounding_from_64_bits)
{
    operands r(5);
    mpfr_number x;
    for (long k = 0; k < mpfr_rounds; k++) {
        extended value = stored_operand<extended>(r);
        if (!finite(value))
            continue;
        set_exactly(x.get(), value);
        double expected = mpfr_get_d(x.get(), MPFR_RNDN);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(expected), std::bit_cast<std::uint64_t>(static_cast<double>(value)))
            << hex(value.bits());
    }
}

#else

TEST(extended_against_mpfr, needs_mpfr)
{
    GTEST_SKIP() << "MPFR (the Debian package libmpfr-dev) is not installed for this architecture";
}

#endif

}  // namespace
