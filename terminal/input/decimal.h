#pragma once

#include <cstdint>
#include <optional>

namespace terminal {

// A decimal number taken a character at a time, in a fixed amount of memory
// however many digits it has, and converted to the double nearest to it,
// exactly as the whole text would be.
//
// A double lies halfway between two neighbours only at a number of at most
// 767 significant digits, so past the first `kept_digits` only whether any
// later digit is non-zero can move the rounding; a 1 after the kept digits
// stands for them all. Leading zeros are counted, not kept, and so is the
// exponent, beyond any double's range.
class decimal {
public:
    void negate() { negative_ = true; }
    void integer_digit(char digit);
    void fraction_digit(char digit);
    void negate_exponent() { exponent_negative_ = true; }
    void exponent_digit(char digit);
    // The nearest double (an underflow gives zero or the nearest small
    // value, which is what was meant); none beyond the range of a double.
    std::optional<double> nearest() const;

    static constexpr int kept_digits = 800;

private:
    void keep(char digit);

    bool negative_ = false;
    char digits_[kept_digits];
    int count_ = 0;                // significant digits kept
    bool dropped_non_zero_ = false;  // among the digits after them
    // The number is 0.digits times ten to the power of point_ + exponent_.
    std::int64_t point_ = 0;
    std::int64_t exponent_ = 0;
    bool exponent_negative_ = false;
};

}  // namespace terminal
