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

// A double's decimal digits, without trailing point or sign: d.ddd times
// ten to the exponent.
struct decimal {
    bool negative = false;
    char digits[18];  // at most 17 in a shortest form
    int count = 0;
    int exponent = 0;
};

// The shortest form that reads back as the double (d.ddde+XX).
decimal shortest_of(double value)
{
    char text[32];
    char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
    const char* at = text;
    decimal d;
    d.negative = *at == '-';
    at += d.negative;
    for (; *at != 'e'; at++)
        if (*at != '.')
            d.digits[d.count++] = *at;
    std::from_chars(at + 1 + (at[1] == '+'), end, d.exponent);
    return d;
}

// Rounded to six digits, half up, as the digits beyond them are no tie;
// trailing zeros dropped.
void round_to_precision(decimal& d)
{
    if (d.count > precision) {
        bool up = d.digits[precision] >= '5';
        d.count = precision;
        if (up) {
            int k = d.count - 1;
            for (; k >= 0 && d.digits[k] == '9'; k--)
                d.digits[k] = '0';
            if (k >= 0) {
                d.digits[k]++;
            } else {  // 999999.7 is 1e+06
                d.digits[0] = '1';
                d.exponent++;
            }
        }
    }
    while (d.count > 1 && d.digits[d.count - 1] == '0')
        d.count--;
}

char* copy(char* to, const char* from, int count)
{
    std::memcpy(to, from, static_cast<std::size_t>(count));
    return to + count;
}

// %g's two forms: with an exponent for the very small and the large, else
// plain, the point where the exponent puts it.
char* write_general(char* out, const decimal& d)
{
    if (d.negative)
        *out++ = '-';
    if (d.exponent < -4 || d.exponent >= precision) {
        *out++ = d.digits[0];
        if (d.count > 1) {
            *out++ = '.';
            out = copy(out, d.digits + 1, d.count - 1);
        }
        *out++ = 'e';
        *out++ = d.exponent < 0 ? '-' : '+';
        int magnitude = d.exponent < 0 ? -d.exponent : d.exponent;
        if (magnitude >= 100)
            *out++ = static_cast<char>('0' + magnitude / 100);
        *out++ = static_cast<char>('0' + magnitude / 10 % 10);
        *out++ = static_cast<char>('0' + magnitude % 10);
    } else if (d.exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int k = -1; k > d.exponent; k--)
            *out++ = '0';
        out = copy(out, d.digits, d.count);
    } else {
        int whole = d.exponent + 1;
        for (int k = 0; k < whole; k++)
            *out++ = k < d.count ? d.digits[k] : '0';
        if (d.count > whole) {
            *out++ = '.';
            out = copy(out, d.digits + whole, d.count - whole);
        }
    }
    return out;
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

    decimal d = shortest_of(value);
    if (d.count == precision + 1 && d.digits[precision] == '5')
        return exactly(to, value);
    round_to_precision(d);
    return write_general(to, d);
}

}  // namespace terminal
