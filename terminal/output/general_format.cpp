#include "terminal/output/general_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace terminal {

namespace {

constexpr int precision = 6;

// The exact conversion: the decimal expansion of the double itself, rounded
// to six digits.
char* exactly(char* to, double value)
{
    return std::to_chars(to, to + 16, value, std::chars_format::general, precision).ptr;
}

}  // namespace

// The shortest representation that reads back as the double is much
// cheaper to find than the exact expansion, and for a normal double it
// rounds to the same six digits: the double's neighbours are about 2^-52 of
// it away, far closer than six digits tell apart, so no rounding point of
// six digits lies between the double and its shortest form (one there
// would itself be a shorter form, or as short and closer). The exception is
// a shortest form that is that point, seven digits ending in 5: there the
// double is above or below it, and only the exact expansion says which.
// Subnormal doubles have few bits, so they too take the exact way.
char* format_general(char* to, double value)
{
    if (!std::isnormal(value))
        return exactly(to, value);

    // A whole amount of up to six digits, as salaries often are, is its
    // digits.
    if (value > -1e6 && value < 1e6) {
        auto whole = static_cast<std::int32_t>(value);
        if (whole == value)
            return std::to_chars(to, to + 16, whole).ptr;
    }

    // d.ddde+XX, at most 17 digits.
    char shortest[32];
    char* end = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific).ptr;
    const char* at = shortest;
    bool negative = *at == '-';
    at += negative;
    char digits[18];
    int count = 0;
    for (; *at != 'e'; at++)
        if (*at != '.')
            digits[count++] = *at;
    int exponent = 0;
    std::from_chars(at + 1 + (at[1] == '+'), end, exponent);

    if (count > precision) {
        if (count == precision + 1 && digits[precision] == '5')
            return exactly(to, value);
        bool up = digits[precision] >= '5';
        count = precision;
        if (up) {
            int k = count - 1;
            for (; k >= 0 && digits[k] == '9'; k--)
                digits[k] = '0';
            if (k >= 0) {
                digits[k]++;
            } else {  // 999999.7 is 1e+06
                digits[0] = '1';
                exponent++;
            }
        }
    }
    while (count > 1 && digits[count - 1] == '0')
        count--;

    char* out = to;
    if (negative)
        *out++ = '-';
    if (exponent < -4 || exponent >= precision) {
        *out++ = digits[0];
        if (count > 1) {
            *out++ = '.';
            std::memcpy(out, digits + 1, static_cast<std::size_t>(count - 1));
            out += count - 1;
        }
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude >= 100)
            *out++ = static_cast<char>('0' + magnitude / 100);
        *out++ = static_cast<char>('0' + magnitude / 10 % 10);
        *out++ = static_cast<char>('0' + magnitude % 10);
    } else if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int k = -1; k > exponent; k--)
            *out++ = '0';
        std::memcpy(out, digits, static_cast<std::size_t>(count));
        out += count;
    } else {
        int whole = exponent + 1;
        for (int k = 0; k < whole; k++)
            *out++ = k < count ? digits[k] : '0';
        if (count > whole) {
            *out++ = '.';
            std::memcpy(out, digits + whole, static_cast<std::size_t>(count - whole));
            out += count - whole;
        }
    }
    return out;
}

}  // namespace terminal
