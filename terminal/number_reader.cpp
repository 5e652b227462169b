#include "terminal/number_reader.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "terminal/line_source.h"

namespace terminal {

number_reader cin{input};

namespace {

bool is_space(int byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
}

bool is_decimal(int byte)
{
    return byte >= '0' && byte <= '9';
}

int digit_value(int byte, int base)
{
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
    if (rest_next_ < rest_.size())
        return static_cast<unsigned char>(rest_[rest_next_]);
    return source_->peek();
}

int number_reader::get()
{
    if (rest_next_ < rest_.size())
        return static_cast<unsigned char>(rest_[rest_next_++]);
    return source_->get();
}

long number_reader::line_number()
{
    return rest_next_ < rest_.size() ? rest_line_ : source_->line_number();
}

bool number_reader::skip_space()
{
    while (is_space(peek()))
        get();
    return peek() != end_of_input;
}

void number_reader::keep_rest_of_line()
{
    if (rest_next_ < rest_.size() || source_->at_line_start())
        return;
    rest_.clear();
    rest_next_ = 0;
    rest_line_ = source_->line_number();
    for (int byte = source_->get(); byte != end_of_input; byte = source_->get()) {
        rest_ += static_cast<char>(byte);
        if (byte == '\n')
            break;
    }
}

reply number_reader::refuse(long line, const refusal& why)
{
    // The operator retypes the answer on a fresh line; whatever followed the
    // refused one on its line was typed in the wrong belief and goes too.
    if (source_->interactive()) {
        if (rest_next_ < rest_.size()) {
            rest_.clear();
            rest_next_ = 0;
        } else if (!source_->at_line_start()) {
            source_->skip_line();
        }
    }
    return terminal::refuse(*source_, line, why);
}

reply number_reader::read(int& target)
{
    if (!skip_space())
        return reply::ended;
    long line = line_number();

    bool negative = false;
    if (peek() == '+' || peek() == '-')
        negative = get() == '-';
    if (!is_decimal(peek()))
        return refuse(line, not_a_number);

    int base = 10;
    if (peek() == '0') {
        get();
        if (peek() == 'x' || peek() == 'X') {
            get();
            base = 16;
            if (digit_value(peek(), base) < 0)
                return refuse(line, not_a_number);
        } else if (digit_value(peek(), 8) >= 0) {
            base = 8;
        } else {
            target = 0;
            return reply::accepted;
        }
    }

    // Every digit is consumed, also past the 32-bit range, so that a number
    // too large is refused whole rather than split into two answers.
    constexpr std::int64_t beyond_range = std::int64_t{INT_MAX} + 2;
    std::int64_t magnitude = 0;
    for (int digit = digit_value(peek(), base); digit >= 0; digit = digit_value(peek(), base)) {
        get();
        if (magnitude < beyond_range)
            magnitude = magnitude * base + digit;
    }
    std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT_MIN || value > INT_MAX)
        return refuse(line, integer_out_of_range);
    target = static_cast<int>(value);
    return reply::accepted;
}

reply number_reader::read(double& target)
{
    if (!skip_space())
        return reply::ended;
    long line = line_number();

    digits_.clear();
    if (peek() == '+' || peek() == '-')
        digits_ += static_cast<char>(get());
    bool mantissa = false;
    while (is_decimal(peek())) {
        digits_ += static_cast<char>(get());
        mantissa = true;
    }
    if (peek() == '.') {
        digits_ += static_cast<char>(get());
        while (is_decimal(peek())) {
            digits_ += static_cast<char>(get());
            mantissa = true;
        }
    }
    if (!mantissa)
        return refuse(line, not_a_number);
    if (peek() == 'e' || peek() == 'E') {
        digits_ += static_cast<char>(get());
        if (peek() == '+' || peek() == '-')
            digits_ += static_cast<char>(get());
        if (!is_decimal(peek()))
            return refuse(line, not_a_number);
        while (is_decimal(peek()))
            digits_ += static_cast<char>(get());
    }

    // The text is plain decimal by now, so strtod (in the C locale the
    // program never leaves) reads it exactly. Underflow gives the nearest
    // small value or zero, which is what was meant; overflow is refused.
    errno = 0;
    double value = std::strtod(digits_.c_str(), nullptr);
    if (errno == ERANGE && std::isinf(value))
        return refuse(line, double_out_of_range);
    target = value;
    return reply::accepted;
}

}  // namespace terminal
