#include "terminal/input/decimal.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace terminal {

namespace {

// Far beyond any double's range, and far from overflowing the counts: a
// count that reaches it stays there.
constexpr std::int64_t counted_limit = 1'000'000'000'000'000;
// Any exponent beyond it gives infinity or zero, with every digit kept.
constexpr std::int64_t written_limit = 99999;

}  // namespace

void decimal::keep(char digit)
{
    if (count_ < kept_digits)
        digits_[count_++] = digit;
    else if (digit != '0')
        dropped_non_zero_ = true;
}

void decimal::integer_digit(char digit)
{
    if (count_ == 0 && digit == '0')
        return;
    if (point_ < counted_limit)
        ++point_;
    keep(digit);
}

void decimal::fraction_digit(char digit)
{
    if (count_ == 0 && digit == '0') {
        if (point_ > -counted_limit)
            --point_;
        return;
    }
    keep(digit);
}

void decimal::exponent_digit(char digit)
{
    if (exponent_ < counted_limit)
        exponent_ = exponent_ * 10 + (digit - '0');
}

std::optional<double> decimal::nearest() const
{
    if (count_ == 0)
        return negative_ ? -0.0 : 0.0;
    std::int64_t power = point_ + (exponent_negative_ ? -exponent_ : exponent_);
    if (power > written_limit)
        power = written_limit;
    if (power < -written_limit)
        power = -written_limit;

    // Plain decimal, which strtod (in the C locale the program never leaves)
    // converts with correct rounding; an ordinary amount as it was typed,
    // without an exponent.
    char text[kept_digits + 32];
    char* at = text;
    if (negative_)
        *at++ = '-';
    bool plain = power >= 0 && power <= count_;
    std::size_t before_point = plain ? static_cast<std::size_t>(power) : 0;
    if (before_point == 0)
        *at++ = '0';
    std::memcpy(at, digits_, before_point);
    at += before_point;
    *at++ = '.';
    std::memcpy(at, digits_ + before_point, static_cast<std::size_t>(count_) - before_point);
    at += count_ - static_cast<int>(before_point);
    if (dropped_non_zero_)
        *at++ = '1';
    if (!plain) {
        *at++ = 'e';
        at = std::to_chars(at, text + sizeof text - 1, power).ptr;
    }
    *at = '\0';
    errno = 0;
    double value = std::strtod(text, nullptr);
    if (errno == ERANGE && std::isinf(value))
        return std::nullopt;
    return value;
}

}  // namespace terminal
