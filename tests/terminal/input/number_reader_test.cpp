/*
 * Checks what a number reader accepts, refuses and leaves behind, by running it on a line source
 * over a pipe or over lines typed as at a terminal. A table-driven test plays reads in turn
 * against one reader, so that a byte wrongly kept or dropped shows in the next answer. From a pipe
 * a bad number gives refused and then ended; at a terminal it gives retry, and what was typed
 * ahead is dropped. The last tests use very long numbers, compare doubles exactly and bound the
 * memory spent.
 */
#include "terminal/input/number_reader.h"

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/allocations.h"
#include "support/piped_input.h"
#include "support/written_input.h"
#include "terminal/input/line_source.h"

using terminal::reply;

namespace {

// One read of a case. The value is a double for both kinds because a double holds any 32-bit int
// exactly, -2147483648 included.
struct step {
    char kind;  // 'i' reads an int, 'd' a double
    reply expected;
    double value;  // the target afterwards; a refused read leaves it unchanged
};

// The reads share one reader and one pipe, so their order matters: in "12e+ 3" the first double is
// refused and the second read must give ended, not 3.
struct grammar_case {
    const char* input;
    std::vector<step> reads;
};

// Put in the target before a read. No accepted value in the tables is -777, so finding it
// afterwards shows that the read wrote nothing; a new case must not expect it as a number.
constexpr double untouched = -777;
constexpr reply ok = reply::accepted;
constexpr reply refused = reply::refused;
constexpr reply ended = reply::ended;

void PrintTo(const grammar_case& c, std::ostream* os)
{
    *os << '"' << c.input << '"';
}

class number_grammar : public ::testing::TestWithParam<grammar_case> {};

// The target is set anew for every step, so a value left by an earlier read cannot pass for the
// result of a later one.
TEST_P(number_grammar, reads_in_turn)
{
    const grammar_case& c = GetParam();
    testing_support::piped_input pipe(c.input);
    terminal::line_source source(pipe.fd());
    terminal::number_reader numbers(source);

    for (std::size_t k = 0; k < c.reads.size(); k++) {
        const step& s = c.reads[k];
        if (s.kind == 'i') {
            int target = static_cast<int>(untouched);
            EXPECT_EQ(s.expected, numbers.read(target)) << "read " << k;
            EXPECT_EQ(static_cast<int>(s.value), target) << "read " << k;
        } else {
            double target = untouched;
            EXPECT_EQ(s.expected, numbers.read(target)) << "read " << k;
            // Exact equality is meant: 1E-2 must give the same double as the literal 0.01, not one
            // near it.
            EXPECT_EQ(s.value, target) << "read " << k;
        }
    }
}

// Makes a test name of the input, since GoogleTest takes only letters, digits and underscores
// there. Different inputs can give the same text, as "-\n" and ".\n" both become "__", so the
// callers put the index in front.
std::string printable(const char* text)
{
    std::string name;
    for (const char* p = text; *p; p++)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name.empty() ? "empty" : name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(integers, number_grammar, ::testing::Values(
    grammar_case{"42\n", {{'i', ok, 42}}},
    grammar_case{"010\n", {{'i', ok, 8}}},
    grammar_case{"0777 0778\n", {{'i', ok, 511}, {'i', refused, untouched}, {'i', ended, untouched}}},
    grammar_case{"0x1A 0X1a -0x10\n", {{'i', ok, 26}, {'i', ok, 26}, {'i', ok, -16}}},
    grammar_case{"09\n", {{'i', refused, untouched}, {'i', ended, untouched}}},
    grammar_case{"0 00 -0\n", {{'i', ok, 0}, {'i', ok, 0}, {'i', ok, 0}}},
    grammar_case{"-12 +7\n", {{'i', ok, -12}, {'i', ok, 7}}},
    grammar_case{"2.5\n", {{'i', refused, untouched}, {'d', ended, untouched}}},
    grammar_case{"7x\n", {{'i', refused, untouched}}},
    grammar_case{"1e3\n", {{'i', refused, untouched}}},
    grammar_case{"3,5\n", {{'i', refused, untouched}}},
    grammar_case{" \t\n\r\n\n  3\n", {{'i', ok, 3}}},
    grammar_case{"2147483647 -2147483648 0x7fffffff\n", {{'i', ok, 2147483647}, {'i', ok, -2147483648.0}, {'i', ok, 2147483647}}},
    grammar_case{"7", {{'i', ok, 7}, {'i', ended, untouched}}},
    grammar_case{"", {{'i', ended, untouched}}},
    grammar_case{"abc\n", {{'i', refused, untouched}, {'i', ended, untouched}}},
    grammar_case{"-\n", {{'i', refused, untouched}}},
    grammar_case{"+-1\n", {{'i', refused, untouched}}},
    grammar_case{"0x\n", {{'i', refused, untouched}}},
    grammar_case{"0xg\n", {{'i', refused, untouched}}},
    grammar_case{"2147483648\n", {{'i', refused, untouched}}},
    grammar_case{"-2147483649\n", {{'i', refused, untouched}}},
    grammar_case{"0x80000000\n", {{'i', refused, untouched}}},
    grammar_case{"99999999999999999999999999\n", {{'i', refused, untouched}}},
    grammar_case{"5 x 6\n", {{'i', ok, 5}, {'i', refused, untouched}, {'i', ended, untouched}}}),
    [](const auto& info) { return std::to_string(info.index) + "_" + printable(info.param.input); });

// The same text can mean something else than in the integer table: 010 is 10 here and 8 there, and
// 0x1A is refused here but 26 there. The ends of the range differ too: 1e-400 is too small and is
// accepted as 0, while 1e400 is too large and is refused.
INSTANTIATE_TEST_SUITE_P(doubles, number_grammar, ::testing::Values(
    grammar_case{"187.5\n", {{'d', ok, 187.5}}},
    grammar_case{"010\n", {{'d', ok, 10}}},
    grammar_case{"1e3 1E-2 -.5 5. +2\n", {{'d', ok, 1000}, {'d', ok, 0.01}, {'d', ok, -0.5}, {'d', ok, 5}, {'d', ok, 2}}},
    grammar_case{"0x1A\n", {{'d', refused, untouched}, {'d', ended, untouched}}},
    grammar_case{"1.2.3\n", {{'d', refused, untouched}, {'d', ended, untouched}}},
    grammar_case{"1500,50\n", {{'d', refused, untouched}, {'d', ended, untouched}}},
    grammar_case{"1.500,50\n", {{'d', refused, untouched}}},
    grammar_case{"2000\t10\r\n", {{'d', ok, 2000}, {'d', ok, 10}}},
    grammar_case{"1.7976931348623157e308\n", {{'d', ok, 1.7976931348623157e308}}},
    grammar_case{"1e-400\n", {{'d', ok, 0}}},
    grammar_case{"1e400\n", {{'d', refused, untouched}, {'d', ended, untouched}}},
    grammar_case{"-1e400\n", {{'d', refused, untouched}}},
    grammar_case{".\n", {{'d', refused, untouched}}},
    grammar_case{"-\n", {{'d', refused, untouched}}},
    grammar_case{"12e\n", {{'d', refused, untouched}}},
    grammar_case{"12e+ 3\n", {{'d', refused, untouched}, {'d', ended, untouched}}},
    grammar_case{"inf nan\n", {{'d', refused, untouched}}}),
    [](const auto& info) { return std::to_string(info.index) + "_" + printable(info.param.input); });
// clang-format on

// At a terminal a refused answer is asked again: it must be gone by then,
// whatever byte it starts with, or the same bytes would be refused for ever.
// The input is read as a terminal hands it over, a line at a time; the
// lines typed ahead go with the refused one, so the next read finds the
// operator's end-of-input key rather than the refused bytes again.
class refused_at_a_terminal : public ::testing::TestWithParam<std::string> {};

// For "abc" after "5 " the typed lines are "5 abc 7" and "42". The first read takes 5, the second
// gives retry, and the third must give ended: had only the bad word been dropped it would take 7,
// and had only its line gone it would take 42.
TEST_P(refused_at_a_terminal, is_consumed_whole_with_what_was_typed_ahead)
{
    for (char kind : {'i', 'd'}) {
        SCOPED_TRACE(kind == 'i' ? "integer" : "double");
        for (const std::string& before : {std::string(), std::string("5 ")}) {
            testing_support::typed_input typed({before + GetParam() + " 7\n", "42\n"});
            terminal::line_source source(typed.fd(), true);
            terminal::number_reader numbers(source);
            int whole = 0;
            double amount = 0;
            auto read = [&] { return kind == 'i' ? numbers.read(whole) : numbers.read(amount); };
            if (!before.empty()) {
                ASSERT_EQ(ok, read());
            }
            EXPECT_EQ(reply::retry, read()) << "after " << before.size() << " bytes";
            EXPECT_EQ(reply::ended, read());
        }
    }
}

// Answers that neither an integer nor a double read takes, since the test runs both on each. The
// zero byte needs the explicit std::string: a literal would stop at it and give an empty answer.
INSTANTIATE_TEST_SUITE_P(typed, refused_at_a_terminal,
                         ::testing::Values("abc", "x", ",50", "$100", ".", "-", "0x", "1e", "\x1b[A", "\x1bOP",
                                           "\xc3\xa9", std::string(1, '\0'), "7x", "1500,50", "1.500,50",
                                           "1e400x", "99999999999x"),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(number_reader, at_a_terminal_takes_a_whole_number_only)
{
    // Right for a double, refused for an integer.
    for (const char* answer : {"2.5", ".5", "1e3"}) {
        testing_support::typed_input for_integer({std::string(answer) + "\n"});
        terminal::line_source integer_source(for_integer.fd(), true);
        int whole = 0;
        EXPECT_EQ(reply::retry, terminal::number_reader(integer_source).read(whole)) << answer;
        testing_support::typed_input for_double({std::string(answer) + "\n"});
        terminal::line_source double_source(for_double.fd(), true);
        double amount = 0;
        EXPECT_EQ(ok, terminal::number_reader(double_source).read(amount)) << answer;
        EXPECT_EQ(std::stod(answer), amount);
    }
    // A leading zero makes an integer octal, and 8 and 9 are no octal digits. In 0778 and 019 the
    // bad digit comes after valid ones; taking 077 or 01 and stopping there would be wrong, so the
    // whole answer is refused and the target keeps its -1.
    for (const char* answer : {"09", "08", "0778", "019"}) {
        testing_support::typed_input typed({std::string(answer) + "\n"});
        terminal::line_source source(typed.fd(), true);
        terminal::number_reader numbers(source);
        int whole = -1;
        EXPECT_EQ(reply::retry, numbers.read(whole)) << answer;
        EXPECT_EQ(-1, whole);
    }
}

TEST(number_reader, reads_a_number_spread_over_a_very_long_line)
{
    std::string zeros(60000, '0');
    testing_support::piped_input pipe("  " + zeros + "1.5 " + zeros + "7\n");
    terminal::line_source source(pipe.fd());
    terminal::number_reader numbers(source);
    double salary = 0;
    int hours = 0;
    EXPECT_EQ(ok, numbers.read(salary));
    EXPECT_EQ(1.5, salary);
    EXPECT_EQ(ok, numbers.read(hours));  // leading zeros make it octal: 07
    EXPECT_EQ(7, hours);
}

// A double of any length rounds as its whole text does, though only so many
// of its digits are kept: where the digits past them decide, and where they
// do not.
TEST(number_reader, rounds_a_number_of_any_length_as_its_whole_text)
{
    // A thousand zeros push the deciding digit far out: 9007199254740993 followed by zeros alone
    // rounds to 9007199254740992, but with a final 1 after them to 9007199254740994.
    const std::string zeros(1000, '0');
    std::vector<std::string> numbers = {
        // 2^53 + 1, halfway between two doubles: to even, unless any digit
        // after it, however far, is not zero.
        "9007199254740993." + zeros,
        "9007199254740993." + zeros + "1",
        "9007199254740993" + zeros + "1e-1001",
        "0." + zeros + "9007199254740993" + zeros + "1e1017",
        // Halfway between zero and the smallest subnormal double, and just past.
        "2.4703282292062327208828439643411068618252990130716238221279284125033775363510437593264991818081799618"
        "98982823477228588654633283551779698981993873980053909390631503565951557022642e-324",
        "2.4703282292062327208828439643411068618252990130716238221279284125033775363510437593264991818081799618"
        "98982823477228588654633283551779698981993873980053909390631503565951557022642" + zeros + "1e-324",
        "-" + zeros + "1.5" + zeros,
        "0." + zeros + "e1000",
    };
    // The seed is fixed and the standard defines the engine's sequence, so a failure can be
    // repeated with the same numbers.
    std::mt19937_64 random(20261217);
    for (int k = 0; k < 200; k++) {
        std::string digits;
        // From 700 to 1099 digits. The point goes in front of one of them and the exponent runs
        // from -900 to 299, so the values can reach from underflow to overflow.
        std::size_t length = 700 + random() % 400;
        for (std::size_t d = 0; d < length; d++)
            digits += static_cast<char>('0' + random() % 10);
        digits.insert(random() % length, ".");
        numbers.push_back(digits + "e" + std::to_string(static_cast<int>(random() % 1200) - 900));
    }
    for (const std::string& number : numbers) {
        testing_support::piped_input pipe(number + "\n");
        terminal::line_source source(pipe.fd());
        double value = untouched;
        // strtod on the full text gives the expected value. It returns an infinity on overflow,
        // which here stands for a refusal with the target left at -777.
        double whole = std::strtod(number.c_str(), nullptr);
        // Beyond the range of a double it is refused.
        EXPECT_EQ(std::isinf(whole) ? refused : ok, terminal::number_reader(source).read(value)) << number;
        EXPECT_EQ(std::isinf(whole) ? untouched : whole, value) << number;
    }
}

// However many digits, a double costs no more memory than a short one; its
// value is still exact.
TEST(number_reader, reads_a_number_of_megabytes_in_little_memory)
{
    // The filler is repeated between head and tail. With 2^26 = 67108864 zeros after "0.", the 5
    // stands at decimal place 67108865, and the exponent 67108864 brings it back to 0.5. Likewise
    // 67108865 threes shifted by the same count give 3.33..., which must round to 10.0 / 3.
    struct huge_number {
        const char* head;
        char filler;
        const char* tail;
        reply expected;
        double value;
    };
    // 64 Mi digits, 2^26 of them.
    for (const huge_number& c : {huge_number{"", '1', "\n", refused, untouched},
                                 huge_number{"0.", '0', "5e67108864\n", ok, 0.5},
                                 huge_number{"3", '3', "e-67108864\n", ok, 10.0 / 3},
                                 huge_number{"-", '0', "2.5\n", ok, -2.5}}) {
        SCOPED_TRACE(std::string(c.head) + c.filler + "..." + c.tail);
        testing_support::allocation_peak peak;
        testing_support::written_input in = testing_support::huge_input(c.head, c.filler, c.tail);
        terminal::line_source source(in.fd(), false);
        double value = untouched;
        EXPECT_EQ(c.expected, terminal::number_reader(source).read(value));
        EXPECT_EQ(c.value, value);
        EXPECT_LT(peak.bytes(), testing_support::small_memory);
    }
}

}  // namespace
