/*
 * Checks that the bytes terminals send decode to the right key codes and that the right number of
 * bytes is used up. Tables grouped by terminal family run through one test, with a helper that
 * turns the result of decode into two codes and a length. Because decode is told nothing of the
 * terminal, one set of rules must satisfy all the tables at once. The remaining tests cover the
 * erase character, sequences cut short and runaway input.
 */
#include "terminal/key_decoder.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using terminal::decode;
using terminal::decoded;

namespace {

constexpr unsigned char del = 0x7f;

// What a sequence must give: the codes of the key, as the key wait returns
// them (second is -1 for a one-code key), or {-1, -1} for bytes skipped as
// no key; and how many bytes it takes.
struct sequence_case {
    const char* name;
    // A std::string with its own length, because the sequence for Ctrl+Space is a zero byte; a
    // plain literal for it would convert to an empty string.
    std::string bytes;
    int first, second;
    std::size_t length;
};

void PrintTo(const sequence_case& c, std::ostream* os)
{
    *os << c.name;
}

struct codes {
    int first, second;
    std::size_t length;
};

// Flattens what decode returns into plain numbers: need_more gives {-2, -2, 0}, a skip gives {-1,
// -1, length}, and a key gives its codes from code_of. The key is looked at only once the other
// two kinds are ruled out.
codes decode_codes(const std::string& bytes, bool more_may_come, unsigned char erase = del)
{
    auto data = reinterpret_cast<const unsigned char*>(bytes.data());
    decoded got = decode(std::span(data, bytes.size()), more_may_come, {erase});
    if (got.kind == decoded::need_more)
        return {-2, -2, 0};
    if (got.kind == decoded::skip)
        return {-1, -1, got.length};
    terminal::key_code code = terminal::code_of(got.key.which, got.key.modifiers, got.key.caps_lock);
    return {code.first, code.second, got.length};
}

class sequences : public ::testing::TestWithParam<sequence_case> {};

// Up is given as "\x1b[Ax" and must come out as 0, 72 with length 3, leaving the x. More bytes may
// come here, so a complete sequence must also be settled without waiting for them.
TEST_P(sequences, give_the_key_and_take_every_byte_of_it)
{
    const sequence_case& c = GetParam();
    // Followed by another key, to show the sequence ends where it should.
    codes got = decode_codes(c.bytes + "x", true);
    EXPECT_EQ(c.first, got.first);
    EXPECT_EQ(c.second, got.second);
    EXPECT_EQ(c.length, got.length);
}

auto by_name = [](const auto& info) { return std::string(info.param.name); };

// clang-format off
INSTANTIATE_TEST_SUITE_P(characters, sequences, ::testing::Values(
    sequence_case{"letter", "a", 'a', -1, 1},
    sequence_case{"capital", "Q", 'Q', -1, 1},
    sequence_case{"digit", "7", '7', -1, 1},
    sequence_case{"shifted_digit", "@", '@', -1, 1},
    sequence_case{"punctuation", "~", '~', -1, 1},
    sequence_case{"question_mark", "?", '?', -1, 1},
    sequence_case{"space", " ", 32, -1, 1},
    sequence_case{"enter", "\r", 13, -1, 1},
    sequence_case{"ctrl_j_and_ctrl_enter", "\n", 10, -1, 1},
    sequence_case{"tab", "\t", 9, -1, 1},
    sequence_case{"ctrl_c", "\x03", 3, -1, 1},
    sequence_case{"ctrl_z", "\x1a", 26, -1, 1},
    sequence_case{"ctrl_backslash", "\x1c", 28, -1, 1},
    sequence_case{"ctrl_right_bracket", "\x1d", 29, -1, 1},
    sequence_case{"ctrl_6", "\x1e", 30, -1, 1},
    sequence_case{"ctrl_minus", "\x1f", 31, -1, 1},
    sequence_case{"ctrl_space", std::string(1, '\0'), 0, 57, 1},
    sequence_case{"backspace_as_erase", "\x7f", 8, -1, 1},
    sequence_case{"ctrl_backspace", "\x08", 127, -1, 1},
    sequence_case{"two_byte_character", "\xc3\xa9", -1, -1, 2},
    sequence_case{"three_byte_character", "\xe2\x82\xac", -1, -1, 3},
    sequence_case{"stray_continuation_byte", "\x80", -1, -1, 1},
    sequence_case{"invalid_byte", "\xff", -1, -1, 1}), by_name);

// The number after the semicolon is one more than the sum of Shift 1, Alt 2 and Ctrl 4, so 5 is
// Ctrl and 7 is Ctrl with Alt, for which the Alt code is expected. "\x1b" "a" is split because a
// is a hexadecimal digit and would otherwise join the escape.
INSTANTIATE_TEST_SUITE_P(xterm_family, sequences, ::testing::Values(
    sequence_case{"up", "\x1b[A", 0, 72, 3},
    sequence_case{"down", "\x1b[B", 0, 80, 3},
    sequence_case{"right", "\x1b[C", 0, 77, 3},
    sequence_case{"left", "\x1b[D", 0, 75, 3},
    sequence_case{"home", "\x1b[H", 0, 71, 3},
    sequence_case{"end", "\x1b[F", 0, 79, 3},
    sequence_case{"application_up", "\x1bOA", 0, 72, 3},
    sequence_case{"application_home", "\x1bOH", 0, 71, 3},
    sequence_case{"ctrl_up", "\x1b[1;5A", 0, 141, 6},
    sequence_case{"alt_left", "\x1b[1;3D", 0, 155, 6},
    sequence_case{"shift_right", "\x1b[1;2C", 0, 77, 6},
    sequence_case{"ctrl_alt_end_is_alt", "\x1b[1;7F", 0, 159, 6},
    sequence_case{"insert", "\x1b[2~", 0, 82, 4},
    sequence_case{"delete", "\x1b[3~", 0, 83, 4},
    sequence_case{"ctrl_delete", "\x1b[3;5~", 0, 147, 6},
    sequence_case{"page_up", "\x1b[5~", 0, 73, 4},
    sequence_case{"page_down", "\x1b[6~", 0, 81, 4},
    sequence_case{"f1", "\x1bOP", 0, 59, 3},
    sequence_case{"f4", "\x1bOS", 0, 62, 3},
    sequence_case{"shift_f1", "\x1b[1;2P", 0, 84, 6},
    sequence_case{"ctrl_f3_kitty_form", "\x1b[13;5~", 0, 96, 7},
    sequence_case{"f5", "\x1b[15~", 0, 63, 5},
    sequence_case{"f10", "\x1b[21~", 0, 68, 5},
    sequence_case{"f11", "\x1b[23~", 0, 133, 5},
    sequence_case{"f12", "\x1b[24~", 0, 134, 5},
    sequence_case{"alt_f12", "\x1b[24;3~", 0, 140, 7},
    sequence_case{"shift_tab", "\x1b[Z", 0, 15, 3},
    sequence_case{"alt_letter", "\x1b" "a", 0, 30, 2},
    sequence_case{"alt_capital_is_alt", "\x1bQ", 0, 16, 2},
    sequence_case{"alt_digit", "\x1b" "1", 0, 120, 2},
    sequence_case{"alt_space", "\x1b ", 32, -1, 2},
    sequence_case{"alt_enter", "\x1b\r", 0, 28, 2},
    sequence_case{"alt_backspace", "\x1b\x7f", 0, 14, 2},
    sequence_case{"alt_up_as_escape_prefix", "\x1b\x1b[A", 0, 152, 4},
    sequence_case{"keypad_begin_is_no_key", "\x1b[E", -1, -1, 3},
    sequence_case{"focus_report_is_no_key", "\x1b[I", -1, -1, 3},
    sequence_case{"paste_mark_is_no_key", "\x1b[200~", -1, -1, 6},
    sequence_case{"private_report_is_no_key", "\x1b[?1u", -1, -1, 5},
    sequence_case{"alt_foreign_character", "\x1b\xc3\xa1", -1, -1, 3}), by_name);

// Here F1 and F5 come with a second bracket, and shifted function keys have numbers of their own:
// 25~ must give the same 0, 84 as 1;2P in the table above.
INSTANTIATE_TEST_SUITE_P(linux_console, sequences, ::testing::Values(
    sequence_case{"f1", "\x1b[[A", 0, 59, 4},
    sequence_case{"f5", "\x1b[[E", 0, 63, 4},
    sequence_case{"home", "\x1b[1~", 0, 71, 4},
    sequence_case{"end", "\x1b[4~", 0, 79, 4},
    sequence_case{"f6", "\x1b[17~", 0, 64, 5},
    sequence_case{"shift_f1", "\x1b[25~", 0, 84, 5},
    sequence_case{"shift_f8", "\x1b[34~", 0, 91, 5}), by_name);

// The last byte carries the modifiers: $ is Shift, ^ is Ctrl and @ is both, so 3^ gives the same
// 147 as 3;5~ above. Arrows use a small letter instead, after [ for Shift and after O for Ctrl.
INSTANTIATE_TEST_SUITE_P(rxvt, sequences, ::testing::Values(
    sequence_case{"home", "\x1b[7~", 0, 71, 4},
    sequence_case{"end", "\x1b[8~", 0, 79, 4},
    sequence_case{"f1", "\x1b[11~", 0, 59, 5},
    sequence_case{"shift_delete", "\x1b[3$", 0, 83, 4},
    sequence_case{"ctrl_delete", "\x1b[3^", 0, 147, 4},
    sequence_case{"ctrl_shift_home", "\x1b[7@", 0, 119, 4},
    sequence_case{"ctrl_f1", "\x1b[11^", 0, 94, 5},
    sequence_case{"shift_up", "\x1b[a", 0, 72, 3},
    sequence_case{"ctrl_up", "\x1bOa", 0, 141, 3},
    sequence_case{"ctrl_left", "\x1bOd", 0, 115, 3},
    sequence_case{"keypad_enter_application", "\x1bOM", 13, -1, 3},
    sequence_case{"keypad_7_application", "\x1bOw", '7', -1, 3},
    sequence_case{"keypad_divide_application", "\x1bOo", '/', -1, 3}), by_name);

INSTANTIATE_TEST_SUITE_P(screen_and_tmux, sequences, ::testing::Values(
    sequence_case{"home", "\x1b[1~", 0, 71, 4},
    sequence_case{"end", "\x1b[4~", 0, 79, 4},
    sequence_case{"up", "\x1bOA", 0, 72, 3},
    sequence_case{"ctrl_right", "\x1b[1;5C", 0, 116, 6},
    sequence_case{"f2", "\x1bOQ", 0, 60, 3}), by_name);
// clang-format on

TEST(decoder, takes_the_erase_character_as_backspace)
{
    // The byte equal to the erase character gives 8 and the other of the pair gives 127, so the
    // two swap roles when erase is 0x08.
    EXPECT_EQ(8, decode_codes("\x08", true, 0x08).first);
    EXPECT_EQ(127, decode_codes("\x7f", true, 0x08).first);
    EXPECT_EQ(8, decode_codes("\x7f", true, del).first);
    EXPECT_EQ(127, decode_codes("\x08", true, del).first);
}

TEST(decoder, waits_for_the_rest_of_a_sequence_while_more_may_come)
{
    // Each is the start of something longer: "\x1b[1;5" may become Ctrl+Up, and "\xe2\x82" lacks
    // the last byte of a three-byte character.
    for (const char* start : {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b[[", "\x1b\x1b", "\xe2\x82"})
        EXPECT_EQ(-2, decode_codes(start, true).first) << start;
}

TEST(decoder, takes_what_the_quiet_terminal_left_as_escape_or_alt)
{
    // With no more to come, starts that had to wait above must be settled, and the length covers
    // all their bytes, so nothing is left over to be read as another key.
    struct {
        const char* bytes;
        int first, second;
        std::size_t length;
    } cases[] = {
        {"\x1b", 27, -1, 1},          // Escape alone
        {"\x1b\x1b", 0, 1, 2},        // Alt+Escape
        {"\x1b[", 0, 26, 2},          // Alt+[
        {"\x1bO", 0, 24, 2},          // Alt+O
        {"\xe2\x82", -1, -1, 2},      // a cut character is dropped
    };
    for (const auto& c : cases) {
        codes got = decode_codes(c.bytes, false);
        EXPECT_EQ(c.first, got.first) << c.bytes;
        EXPECT_EQ(c.second, got.second) << c.bytes;
        EXPECT_EQ(c.length, got.length) << c.bytes;
    }
}

// An unfinished sequence of 42 bytes must be skipped although more may come; need_more would show
// as -2. A length of zero would leave a caller with the same bytes for ever, and one above 42
// would pass the end.
TEST(decoder, skips_a_runaway_sequence_in_bounded_steps)
{
    std::string runaway = "\x1b[" + std::string(40, '1');
    codes got = decode_codes(runaway, true);
    EXPECT_EQ(-1, got.first);
    EXPECT_GT(got.length, 0u);
    EXPECT_LE(got.length, runaway.size());
}

}  // namespace
