// The general format against printf's %g, the format it writes, over the
// places where a shortcut could go wrong: six-digit rounding points, powers
// of ten where the form changes, carries through nines, subnormals and the
// ends of the range.
#include "terminal/output/general_format.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string printed(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string formatted(double value)
{
    char text[16];
    return std::string(text, terminal::format_general(text, value));
}

// The double and a few of its neighbours on each side, both signs.
void expect_around(double value)
{
    for (double sign : {1.0, -1.0}) {
        double x = value * sign;
        for (int k = 0; k < 3; k++) {
            x = std::nextafter(x, -INFINITY);
        }
        for (int k = 0; k < 7; k++, x = std::nextafter(x, INFINITY))
            ASSERT_EQ(printed(x), formatted(x)) << std::bit_cast<std::uint64_t>(x);
    }
}

TEST(general_format, writes_what_printf_writes_for_amounts)
{
    for (double x : {0.0, -0.0, 1500.0, 146.51, 123456.7, 1234567.0, 0.00001, 832.49, 1e300, 5e-324,
                     std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                     std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(printed(x), formatted(x));
}

TEST(general_format, writes_whole_amounts_as_printf_does)
{
    for (double x = -1'000'100; x <= 1'000'100; x += 7)
        ASSERT_EQ(printed(x), formatted(x));
    for (double x : {999'999.0, 1'000'000.0, -999'999.0, -1'000'000.0, 999'999.5, 2147483648.0, 4294967296.0})
        EXPECT_EQ(printed(x), formatted(x));
}

TEST(general_format, rounds_at_six_digits_as_the_exact_value_does)
{
    std::mt19937_64 random(7);
    for (int k = 0; k < 300'000; k++) {
        // A seven-digit number ending in 5 (a rounding point) or in 4 or 6,
        // and nines that carry, at every decimal exponent.
        long long digits = static_cast<long long>(random() % 9'000'000) + 1'000'000;
        switch (k % 4) {
        case 0: digits = digits / 10 * 10 + 5; break;
        case 1: digits = digits / 10 * 10 + 4 + 2 * (random() & 1); break;
        case 2: digits = 9'999'990 + static_cast<long long>(random() % 10); break;
        default: break;
        }
        int exponent = static_cast<int>(random() % 630) - 320;
        std::string text = std::to_string(digits) + "e" + std::to_string(exponent - 6);
        expect_around(std::strtod(text.c_str(), nullptr));
        if (HasFatalFailure())
            return;
    }
}

TEST(general_format, switches_form_at_the_same_powers_of_ten)
{
    for (int exponent = -330; exponent <= 308; exponent++) {
        for (const char* digits : {"1", "9.999995", "9.999994", "9.999996", "0.99999949", "0.9999995", "1.000005"}) {
            std::string text = std::string(digits) + "e" + std::to_string(exponent);
            expect_around(std::strtod(text.c_str(), nullptr));
            if (HasFatalFailure())
                return;
        }
    }
}

TEST(general_format, writes_what_printf_writes_for_any_bits)
{
    std::mt19937_64 random(11);
    for (int k = 0; k < 2'000'000; k++) {
        double x = std::bit_cast<double>(random());
        ASSERT_EQ(printed(x), formatted(x)) << std::bit_cast<std::uint64_t>(x);
    }
}

}  // namespace
