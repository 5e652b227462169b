/*
 * Turns the next word of the input into an int or a double, looking one byte ahead. Both read
 * overloads begin a new answer, skip white space, note the line for a refusal, consume the number
 * and require the word to end there. A word that fails goes to refuse, which consumes the rest of
 * it. The target is written just before accepted is returned, so a refusal or the end of input
 * leaves it unchanged.
 */
#include "terminal/input/number_reader.h"

#include <climits>
#include <cstdint>
#include <optional>

#include "terminal/input/decimal.h"
#include "terminal/input/line_source.h"

namespace terminal {

number_reader cin{input};

namespace {

bool is_decimal(int byte)
{
    return byte >= '0' && byte <= '9';
}

int digit_value(int byte, int base)
{
    // 99 is above either base's digits, so a byte that is no digit, end_of_input included, gives
    // -1.
    int value = 99;
    if (byte >= '0' && byte <= '9')
        value = byte - '0';
    else if (byte >= 'a' && byte <= 'f')
        value = byte - 'a' + 10;
    else if (byte >= 'A' && byte <= 'F')
        value = byte - 'A' + 10;
    return value < base ? value : -1;
}

}  // namespace

int number_reader::peek()
{
    return source_->peek(line_source::reader::numbers);
}

int number_reader::get()
{
    return source_->get(line_source::reader::numbers);
}

// Line ends count as space, so blank lines are passed over until a word or the end comes.
bool number_reader::skip_space()
{
    while (is_space(peek()))
        get();
    return peek() != end_of_input;
}

bool number_reader::at_word_end()
{
    int next = peek();
    return is_space(next) || next == end_of_input;
}

reply number_reader::refuse(long line, const refusal& why)
{
    // The refused answer goes whole, up to the white space after it, so
    // that asking again can never meet the same bytes. A comma anywhere in
    // it is the likeliest mistake of all, and says so.
    bool comma = false;
    // get() stands first in the test: after a comma was found, the other order would stop
    // consuming and loop forever.
    while (!at_word_end())
        comma = get() == ',' || comma;
    return terminal::refuse(*source_, line, comma ? decimal_comma : why);
}

reply number_reader::read(int& target)
{
    source_->begin_answer();
    if (!skip_space())
        return reply::ended;
    long line = source_->line_number(line_source::reader::numbers);

    bool negative = false;
    if (peek() == '+' || peek() == '-')
        negative = get() == '-';
    if (!is_decimal(peek()))
        return refuse(line, not_a_number);

    int base = 10;
    // A lone 0 matches no branch below and stays decimal, with magnitude 0.
    if (peek() == '0') {
        get();
        if (peek() == 'x' || peek() == 'X') {
            get();
            base = 16;
            if (digit_value(peek(), base) < 0)
                return refuse(line, not_a_number);
        } else if (digit_value(peek(), 8) >= 0) {
            // The digit was only peeked at, so the loop below still counts it: 010 gives 8.
            base = 8;
        } else if (is_decimal(peek())) {
            return refuse(line, octal_digit);  // 08, 09
        }
    }

    // Every digit is consumed, also past the 32-bit range, so that a number
    // too large is refused whole rather than split into two answers.
    constexpr std::int64_t beyond_range = std::int64_t{INT_MAX} + 2;
    std::int64_t magnitude = 0;
    for (int digit = digit_value(peek(), base); digit >= 0; digit = digit_value(peek(), base)) {
        get();
        // Growth stops at 2147483649, out of range with either sign, so the product cannot
        // overflow 64 bits.
        if (magnitude < beyond_range)
            magnitude = magnitude * base + digit;
    }
    if (!at_word_end()) {
        // In 018 the loop stops at the 8, which is no octal digit.
        if (base == 8 && is_decimal(peek()))
            return refuse(line, octal_digit);
        if (base == 10 && (peek() == '.' || peek() == 'e' || peek() == 'E'))
            return refuse(line, not_a_whole_number);
        return refuse(line, not_a_number);
    }
    // Negated in 64 bits, so that -2147483648 is accepted while 2147483648 is refused.
    std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT_MIN || value > INT_MAX)
        return refuse(line, integer_out_of_range);
    target = static_cast<int>(value);
    return reply::accepted;
}

reply number_reader::read(double& target)
{
    source_->begin_answer();
    if (!skip_space())
        return reply::ended;
    long line = source_->line_number(line_source::reader::numbers);

    decimal number;
    if (peek() == '+' || peek() == '-') {
        if (get() == '-')
            number.negate();
    }
    // Set by a digit on either side of the point: 5. and .5 pass, a lone point does not.
    bool mantissa = false;
    while (is_decimal(peek())) {
        number.integer_digit(static_cast<char>(get()));
        mantissa = true;
    }
    if (peek() == '.') {
        get();
        while (is_decimal(peek())) {
            number.fraction_digit(static_cast<char>(get()));
            mantissa = true;
        }
    }
    if (!mantissa)
        return refuse(line, not_a_number);
    if (peek() == 'e' || peek() == 'E') {
        get();
        if (peek() == '+' || peek() == '-') {
            if (get() == '-')
                number.negate_exponent();
        }
        if (!is_decimal(peek()))
            return refuse(line, not_a_number);
        while (is_decimal(peek()))
            number.exponent_digit(static_cast<char>(get()));
    }
    if (!at_word_end())
        return refuse(line, not_a_number);

    std::optional<double> value = number.nearest();
    if (!value)
        return refuse(line, double_out_of_range);
    target = *value;
    return reply::accepted;
}

}  // namespace terminal
