#include "terminal/keys/decoding/key_decoder.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "terminal/bytes.h"

using terminal::decode;
using terminal::decoded;

namespace {

constexpr unsigned char del = 0x7f;

// What a sequence must give: the codes of the key, as the key wait returns
// them (second is -1 for a one-code key), or {-1, -1} for bytes that are no
// key (skipped, or an answer). Each sequence is one key and must be taken whole.
struct sequence_case {
    const char* name;
    std::string bytes;
    int first, second;
};

void PrintTo(const sequence_case& c, std::ostream* os)
{
    *os << c.name;
}

struct codes {
    int first, second;
    std::size_t length;
};

codes decode_codes(const std::string& bytes, bool more_may_come, unsigned char erase = del)
{
    decoded got = decode(terminal::bytes_of(bytes), more_may_come, {erase});
    if (std::holds_alternative<terminal::cut_short>(got))
        return {-2, -2, 0};
    const auto* press = std::get_if<terminal::pressed>(&got);
    if (!press)
        return {-1, -1, terminal::length_of(got)};
    terminal::key_code code = terminal::code_of(press->key);
    return {code.first, code.second, press->length};
}

class sequences : public ::testing::TestWithParam<sequence_case> {};

TEST_P(sequences, give_the_key_and_take_every_byte_of_it)
{
    const sequence_case& c = GetParam();
    // Followed by another key, to show the sequence ends where it should.
    codes got = decode_codes(c.bytes + "x", true);
    EXPECT_EQ(c.first, got.first);
    EXPECT_EQ(c.second, got.second);
    EXPECT_EQ(c.bytes.size(), got.length);
}

auto by_name = [](const auto& info) { return std::string(info.param.name); };

// clang-format off
INSTANTIATE_TEST_SUITE_P(characters, sequences, ::testing::Values(
    sequence_case{"letter", "a", 'a', -1},
    sequence_case{"capital", "Q", 'Q', -1},
    sequence_case{"digit", "7", '7', -1},
    sequence_case{"shifted_digit", "@", '@', -1},
    sequence_case{"punctuation", "~", '~', -1},
    sequence_case{"question_mark", "?", '?', -1},
    sequence_case{"space", " ", 32, -1},
    sequence_case{"enter", "\r", 13, -1},
    sequence_case{"ctrl_j_and_ctrl_enter", "\n", 10, -1},
    sequence_case{"tab", "\t", 9, -1},
    sequence_case{"ctrl_c", "\x03", 3, -1},
    sequence_case{"ctrl_z", "\x1a", 26, -1},
    sequence_case{"ctrl_backslash", "\x1c", 28, -1},
    sequence_case{"ctrl_right_bracket", "\x1d", 29, -1},
    sequence_case{"ctrl_6", "\x1e", 30, -1},
    sequence_case{"ctrl_slash_or_7", "\x1f", -1, -1},
    sequence_case{"ctrl_space", std::string(1, '\0'), 0, 57},
    sequence_case{"backspace_as_erase", "\x7f", 8, -1},
    sequence_case{"ctrl_backspace", "\x08", 127, -1},
    sequence_case{"two_byte_character", "\xc3\xa9", -1, -1},
    sequence_case{"three_byte_character", "\xe2\x82\xac", -1, -1},
    sequence_case{"stray_continuation_byte", "\x80", -1, -1},
    // A lone byte of 128 or above that begins no UTF-8 character, such as
    // the 0xA0 some terminals send for Alt+Space: passed over, as a
    // character of another alphabet is.
    sequence_case{"lone_eight_bit_byte", "\xa0", -1, -1},
    sequence_case{"invalid_byte", "\xff", -1, -1}), by_name);

INSTANTIATE_TEST_SUITE_P(xterm_family, sequences, ::testing::Values(
    sequence_case{"up", "\x1b[A", 0, 72},
    sequence_case{"down", "\x1b[B", 0, 80},
    sequence_case{"right", "\x1b[C", 0, 77},
    sequence_case{"left", "\x1b[D", 0, 75},
    sequence_case{"home", "\x1b[H", 0, 71},
    sequence_case{"end", "\x1b[F", 0, 79},
    sequence_case{"application_up", "\x1bOA", 0, 72},
    sequence_case{"application_home", "\x1bOH", 0, 71},
    sequence_case{"ctrl_up", "\x1b[1;5A", 0, 141},
    sequence_case{"alt_left", "\x1b[1;3D", 0, 155},
    sequence_case{"shift_right", "\x1b[1;2C", 0, 77},
    sequence_case{"ctrl_alt_end_is_alt", "\x1b[1;7F", 0, 159},
    sequence_case{"insert", "\x1b[2~", 0, 82},
    sequence_case{"delete", "\x1b[3~", 0, 83},
    sequence_case{"ctrl_delete", "\x1b[3;5~", 0, 147},
    sequence_case{"page_up", "\x1b[5~", 0, 73},
    sequence_case{"page_down", "\x1b[6~", 0, 81},
    sequence_case{"f1", "\x1bOP", 0, 59},
    sequence_case{"f4", "\x1bOS", 0, 62},
    sequence_case{"shift_f1", "\x1b[1;2P", 0, 84},
    sequence_case{"ctrl_f3_kitty_form", "\x1b[13;5~", 0, 96},
    sequence_case{"f5", "\x1b[15~", 0, 63},
    sequence_case{"f10", "\x1b[21~", 0, 68},
    sequence_case{"f11", "\x1b[23~", 0, 133},
    sequence_case{"f12", "\x1b[24~", 0, 134},
    sequence_case{"alt_f12", "\x1b[24;3~", 0, 140},
    sequence_case{"shift_tab", "\x1b[Z", 0, 15},
    sequence_case{"alt_letter", "\x1b" "a", 0, 30},
    sequence_case{"alt_capital_is_alt", "\x1bQ", 0, 16},
    sequence_case{"alt_digit", "\x1b" "1", 0, 120},
    sequence_case{"alt_space", "\x1b ", 32, -1},
    sequence_case{"alt_enter", "\x1b\r", 0, 28},
    sequence_case{"alt_backspace", "\x1b\x7f", 0, 14},
    sequence_case{"alt_up_as_escape_prefix", "\x1b\x1b[A", 0, 152},
    sequence_case{"keypad_begin_is_no_key", "\x1b[E", -1, -1},
    sequence_case{"focus_report_is_no_key", "\x1b[I", -1, -1},
    sequence_case{"lost_focus_report_is_no_key", "\x1b[O", -1, -1},
    sequence_case{"paste_mark_is_no_key", "\x1b[200~", -1, -1},
    sequence_case{"private_report_is_no_key", "\x1b[?1u", -1, -1},
    sequence_case{"alt_foreign_character", "\x1b\xc3\xa1", -1, -1}), by_name);

INSTANTIATE_TEST_SUITE_P(linux_console, sequences, ::testing::Values(
    sequence_case{"f1", "\x1b[[A", 0, 59},
    sequence_case{"f5", "\x1b[[E", 0, 63},
    sequence_case{"home", "\x1b[1~", 0, 71},
    sequence_case{"end", "\x1b[4~", 0, 79},
    sequence_case{"f6", "\x1b[17~", 0, 64},
    sequence_case{"shift_f1", "\x1b[25~", 0, 84},
    sequence_case{"shift_f8", "\x1b[34~", 0, 91}), by_name);

INSTANTIATE_TEST_SUITE_P(foot, sequences, ::testing::Values(
    sequence_case{"ctrl_keypad_multiply", "\x1b[27;5;65450~", 0, 150}), by_name);

INSTANTIATE_TEST_SUITE_P(terminology, sequences, ::testing::Values(
    sequence_case{"alt_f1", "\x1b[O3P", 0, 104},
    sequence_case{"alt_f4", "\x1b[O3S", 0, 107}), by_name);

INSTANTIATE_TEST_SUITE_P(rxvt, sequences, ::testing::Values(
    sequence_case{"home", "\x1b[7~", 0, 71},
    sequence_case{"end", "\x1b[8~", 0, 79},
    sequence_case{"f1", "\x1b[11~", 0, 59},
    sequence_case{"shift_delete", "\x1b[3$", 0, 83},
    sequence_case{"ctrl_delete", "\x1b[3^", 0, 147},
    sequence_case{"ctrl_shift_home", "\x1b[7@", 0, 119},
    sequence_case{"ctrl_f1", "\x1b[11^", 0, 94},
    sequence_case{"shift_up", "\x1b[a", 0, 72},
    sequence_case{"ctrl_up", "\x1bOa", 0, 141},
    sequence_case{"ctrl_left", "\x1bOd", 0, 115},
    sequence_case{"keypad_enter_application", "\x1bOM", 13, -1},
    sequence_case{"keypad_7_application", "\x1bOw", '7', -1},
    sequence_case{"keypad_divide_application", "\x1bOo", '/', -1}), by_name);

// What tmux and screen send beyond the rows above; every key as they send
// it is in the recorded fixtures.
INSTANTIATE_TEST_SUITE_P(screen_and_tmux, sequences, ::testing::Values(
    sequence_case{"ctrl_right", "\x1b[1;5C", 0, 116},
    sequence_case{"f2", "\x1bOQ", 0, 60}), by_name);

// The kitty keyboard protocol with disambiguation, alternate keys and all
// keys as escape codes, as kitty sends it.
INSTANTIATE_TEST_SUITE_P(kitty_protocol, sequences, ::testing::Values(
    sequence_case{"letter", "\x1b[97u", 'a', -1},
    sequence_case{"shift_letter", "\x1b[97:65;2u", 'A', -1},
    sequence_case{"caps_lock_letter", "\x1b[97;65u", 'A', -1},
    sequence_case{"caps_lock_digit", "\x1b[49;65u", '1', -1},
    sequence_case{"ctrl_letter", "\x1b[99;5u", 3, -1},
    sequence_case{"alt_letter", "\x1b[97;3u", 0, 30},
    sequence_case{"ctrl_digit_has_no_code", "\x1b[49;5u", -1, -1},
    sequence_case{"ctrl_2", "\x1b[50;5u", 0, 3},
    sequence_case{"ctrl_6", "\x1b[54;5u", 30, -1},
    sequence_case{"shift_digit", "\x1b[49:33;2u", '!', -1},
    sequence_case{"ctrl_semicolon_has_no_code", "\x1b[59;5u", -1, -1},
    sequence_case{"ctrl_minus", "\x1b[45;5u", 31, -1},
    sequence_case{"other_layout_by_base_key", "\x1b[1092::97u", 'a', -1},
    sequence_case{"other_layout_alt", "\x1b[1092::97;3u", 0, 30},
    sequence_case{"foreign_key_without_base", "\x1b[1092u", -1, -1},
    sequence_case{"escape", "\x1b[27u", 27, -1},
    sequence_case{"enter", "\x1b[13u", 13, -1},
    sequence_case{"ctrl_enter", "\x1b[13;5u", 10, -1},
    sequence_case{"tab", "\x1b[9u", 9, -1},
    sequence_case{"shift_tab", "\x1b[9;2u", 0, 15},
    sequence_case{"ctrl_tab", "\x1b[9;5u", 0, 148},
    sequence_case{"backspace", "\x1b[127u", 8, -1},
    sequence_case{"ctrl_backspace", "\x1b[127;5u", 127, -1},
    sequence_case{"space", "\x1b[32u", 32, -1},
    sequence_case{"alt_space", "\x1b[32;3u", 32, -1},
    sequence_case{"ctrl_space", "\x1b[32;5u", 0, 57},
    sequence_case{"keypad_7_num_lock", "\x1b[57406;129u", '7', -1},
    sequence_case{"keypad_7_as_home", "\x1b[57423u", 0, 71},
    sequence_case{"keypad_home_num_lock_reported_as_digit", "\x1b[57423;130u", 0, 71},
    sequence_case{"ctrl_keypad_7_num_lock", "\x1b[57406;133u", 0, 119},
    sequence_case{"alt_keypad_7_has_no_code", "\x1b[57406;131u", -1, -1},
    sequence_case{"keypad_5_without_num_lock", "\x1b[57427u", -1, -1},
    sequence_case{"keypad_decimal", "\x1b[57409;129u", '.', -1},
    sequence_case{"keypad_delete", "\x1b[57426u", 0, 83},
    sequence_case{"keypad_multiply", "\x1b[57411u", '*', -1},
    sequence_case{"ctrl_keypad_multiply", "\x1b[57411;5u", 0, 150},
    sequence_case{"keypad_enter", "\x1b[57414u", 13, -1},
    sequence_case{"left_shift_alone", "\x1b[57441;2u", -1, -1},
    sequence_case{"right_control_alone", "\x1b[57448u", -1, -1},
    sequence_case{"caps_lock_key", "\x1b[57358u", -1, -1},
    sequence_case{"num_lock_key", "\x1b[57360;129u", -1, -1},
    sequence_case{"pause", "\x1b[57362u", -1, -1},
    sequence_case{"scroll_lock", "\x1b[57359u", -1, -1},
    sequence_case{"print_screen", "\x1b[57361u", -1, -1},
    sequence_case{"menu", "\x1b[57363u", -1, -1},
    sequence_case{"left_super", "\x1b[57444u", -1, -1},
    sequence_case{"f13", "\x1b[57376u", -1, -1},
    sequence_case{"release_is_no_press", "\x1b[97;1:3u", -1, -1},
    sequence_case{"repeat_counts", "\x1b[97;1:2u", 'a', -1},
    sequence_case{"up_with_num_lock", "\x1b[1;129A", 0, 72},
    sequence_case{"f3", "\x1b[13~", 0, 61},
    sequence_case{"flags_answer_is_no_key", "\x1b[?13u", -1, -1}), by_name);

// xterm with modifyOtherKeys at level 2 (and its CSI code ; modifiers u form).
INSTANTIATE_TEST_SUITE_P(xterm_modified_keys, sequences, ::testing::Values(
    sequence_case{"shift_letter", "\x1b[27;2;65~", 'A', -1},
    sequence_case{"ctrl_letter", "\x1b[27;5;97~", 1, -1},
    sequence_case{"ctrl_shift_letter", "\x1b[27;6;65~", 1, -1},
    sequence_case{"alt_letter", "\x1b[27;3;97~", 0, 30},
    sequence_case{"ctrl_digit_has_no_code", "\x1b[27;5;49~", -1, -1},
    sequence_case{"ctrl_2", "\x1b[27;5;50~", 0, 3},
    sequence_case{"alt_digit", "\x1b[27;3;49~", 0, 120},
    sequence_case{"ctrl_semicolon", "\x1b[27;5;59~", -1, -1},
    sequence_case{"ctrl_slash", "\x1b[27;5;47~", -1, -1},
    sequence_case{"ctrl_comma", "\x1b[27;5;44~", -1, -1},
    sequence_case{"ctrl_equal", "\x1b[27;5;61~", -1, -1},
    sequence_case{"ctrl_enter", "\x1b[27;5;13~", 10, -1},
    sequence_case{"ctrl_tab", "\x1b[27;5;9~", 0, 148},
    sequence_case{"alt_space", "\x1b[27;3;32~", 32, -1},
    sequence_case{"ctrl_space", "\x1b[27;5;32~", 0, 57},
    sequence_case{"ctrl_backspace", "\x1b[27;5;127~", 127, -1},
    sequence_case{"ctrl_keypad_multiply_application", "\x1bO5j", 0, 150},
    sequence_case{"u_form_ctrl_letter", "\x1b[97;5u", 1, -1}), by_name);
// clang-format on

TEST(decoder, takes_csi_p_for_f1_with_the_kitty_protocol_and_for_delete_as_st_sends_it)
{
    const std::string csi_p = "\x1b[P";
    for (bool kitty : {true, false}) {
        terminal::decoder_setup setup{del};
        setup.forms.set(terminal::form_group::plain_mode, !kitty);
        decoded got = decode(terminal::bytes_of(csi_p), true, setup);
        const auto* press = std::get_if<terminal::pressed>(&got);
        ASSERT_TRUE(press);
        EXPECT_EQ(kitty ? terminal::key::f1 : terminal::key::delete_key, press->key.which) << kitty;
    }
}

// The Linux console's own keys: Pause sends ESC [ P (st's Delete), and
// Ctrl+- and Ctrl+7 send 31 while Ctrl+/ sends DEL there; elsewhere 31 is
// Ctrl+/ or Ctrl+7, passed over.
TEST(decoder, reads_the_linux_console_as_itself)
{
    terminal::decoder_setup console{del};
    console.forms.set(terminal::form_group::linux_console, true);
    auto codes_on = [](const std::string& bytes, const terminal::decoder_setup& setup) {
        decoded got = decode(terminal::bytes_of(bytes + "x"), true, setup);
        const auto* press = std::get_if<terminal::pressed>(&got);
        if (!press)
            return std::string(std::holds_alternative<terminal::skipped>(got) ? "skip " : "? ") +
                   std::to_string(terminal::length_of(got));
        terminal::key_code code = terminal::code_of(press->key);
        return std::to_string(code.first) + " " + std::to_string(code.second);
    };
    EXPECT_EQ("skip 3", codes_on("\x1b[P", console));             // Pause
    EXPECT_EQ("0 83", codes_on("\x1b[P", {del}));                  // st's Delete
    EXPECT_EQ("31 -1", codes_on("\x1f", console));                // Ctrl+-
    EXPECT_EQ("-1 -1", codes_on("\x1f", {del}));                  // Ctrl+/ or Ctrl+7: no code
    EXPECT_EQ("0 59", codes_on("\x1b[[A", console));              // F1, as everywhere
}

TEST(decoder, takes_the_erase_character_as_backspace)
{
    EXPECT_EQ(8, decode_codes("\x08", true, 0x08).first);
    EXPECT_EQ(127, decode_codes("\x7f", true, 0x08).first);
    EXPECT_EQ(8, decode_codes("\x7f", true, del).first);
    EXPECT_EQ(127, decode_codes("\x08", true, del).first);
}

TEST(decoder, waits_for_the_rest_of_a_sequence_while_more_may_come)
{
    for (const char* start : {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b[[", "\x1b\x1b", "\xe2\x82", "\x1bO12", "\x1b[O3"})
        EXPECT_EQ(-2, decode_codes(start, true).first) << start;
}

// ESC [ O 3 is Terminology's Alt with an F key only when an F key's final
// byte ends it: otherwise it is a lost-focus report, and what follows it is
// read on its own.
TEST(decoder, keeps_what_follows_a_lost_focus_report)
{
    for (const std::string bytes : {"\x1b[O5\r", "\x1b[O3A", "\x1b[O3\r"}) {
        decoded report = decode(terminal::bytes_of(bytes), true, {del});
        EXPECT_TRUE(std::holds_alternative<terminal::skipped>(report)) << bytes;
        EXPECT_EQ(3u, terminal::length_of(report)) << bytes;
    }
}

TEST(decoder, takes_what_the_quiet_terminal_left_as_escape_or_alt)
{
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
        {"\x1b[O3", -1, -1, 3},        // a lost-focus report, then the 3 alone
    };
    for (const auto& c : cases) {
        codes got = decode_codes(c.bytes, false);
        EXPECT_EQ(c.first, got.first) << c.bytes;
        EXPECT_EQ(c.second, got.second) << c.bytes;
        EXPECT_EQ(c.length, got.length) << c.bytes;
    }
}

TEST(decoder, skips_a_runaway_sequence_in_bounded_steps)
{
    for (std::string introducer : {"\x1b[", "\x1bO"}) {
        std::string runaway = introducer + std::string(40, '1');
        codes got = decode_codes(runaway, true);
        EXPECT_EQ(-1, got.first) << introducer;
        EXPECT_GT(got.length, 0u) << introducer;
        EXPECT_LE(got.length, runaway.size()) << introducer;
    }
}

// Each unit the bytes make, one after the other, as its codes ("27", "0 45"
// for Alt+x), "answer", or "more" where the rest must wait for more.
std::string units_of(const std::string& bytes, bool more_may_come)
{
    std::string units;
    for (auto rest = terminal::bytes_of(bytes); !rest.empty();) {
        decoded unit = decode(rest, more_may_come, {del});
        if (!units.empty())
            units += ", ";
        if (std::holds_alternative<terminal::cut_short>(unit))
            return units + "more";
        if (const auto* press = std::get_if<terminal::pressed>(&unit)) {
            terminal::key_code code = terminal::code_of(press->key);
            units += std::to_string(code.first) + (code.second >= 0 ? " " + std::to_string(code.second) : "");
        } else {
            units += std::holds_alternative<terminal::answered>(unit) ? "answer" : "skip";
        }
        rest = rest.subspan(terminal::length_of(unit));
    }
    return units;
}

// Alt is one Escape in front of a key that begins with none, of an escape
// sequence, or of a lone Escape (nothing after it, or an answer): however
// many Escapes come, each is a key of its own.
TEST(decoder, reads_escapes_before_escapes_as_keys_of_their_own)
{
    struct {
        std::string bytes;
        const char* once_quiet;  // nothing more may come
        const char* more_to_come;
    } cases[] = {
        {"\x1b\x1b", "0 1", "more"},
        {"\x1b\x1bx", "27, 0 45", "27, 0 45"},
        {"\x1b\x1b\x1bx", "27, 27, 0 45", "27, 27, 0 45"},
        {"\x1b\x1b[A", "0 152", "0 152"},  // urxvt's Alt+Up
        {"\x1b\x1b[", "27, 0 26", "more"},
        {"\x1b\x1bO", "27, 0 24", "more"},
        {"\x1b\x1bP", "27, 0 25", "more"},
        {"\x1b\x1b\x1b", "27, 0 1", "27, more"},
        {"\x1b\x1b\x1b[?62;c", "0 1, answer", "0 1, answer"},
        {"\x1b\x1b\x1bP>|XTerm(379)\x1b\\", "0 1, answer", "0 1, answer"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.once_quiet, units_of(c.bytes, false)) << testing::PrintToString(c.bytes);
        EXPECT_EQ(c.more_to_come, units_of(c.bytes, true)) << testing::PrintToString(c.bytes);
    }
}

// However many Escapes come in one paste, each is decoded with the same
// bounded stack, a key for each.
TEST(decoder, takes_a_megabyte_of_escapes_a_key_at_a_time)
{
    const std::string escapes(1 << 20, '\x1b');
    std::size_t keys = 0, taken = 0;
    for (auto rest = terminal::bytes_of(escapes); !rest.empty(); keys++) {
        decoded unit = decode(rest, false, {del});
        ASSERT_TRUE(std::holds_alternative<terminal::pressed>(unit));
        std::size_t length = terminal::length_of(unit);
        ASSERT_EQ(rest.size() == 2 ? 2u : 1u, length) << rest.size();
        taken += length;
        rest = rest.subspan(length);
    }
    EXPECT_EQ(escapes.size() - 1, keys) << "an Escape each, and Alt+Escape of the last two";
    EXPECT_EQ(escapes.size(), taken);
}

// What the bytes begin with, in words: "answer 12", "key 2 code 0",
// "skip 3", "awaiting an answer" or "awaiting more".
std::string decoded_as(const std::string& bytes, bool more_may_come)
{
    decoded got = decode(terminal::bytes_of(bytes), more_may_come, {del});
    std::string length = std::to_string(terminal::length_of(got));
    if (std::holds_alternative<terminal::answered>(got))
        return "answer " + length;
    if (const auto* press = std::get_if<terminal::pressed>(&got))
        return "key " + length + " code " + std::to_string(terminal::code_of(press->key).first);
    if (std::holds_alternative<terminal::skipped>(got))
        return "skip " + length;
    return std::get<terminal::cut_short>(got).answer_begun ? "awaiting an answer" : "awaiting more";
}

// Each is followed by a key, to show that it ends where it should.
TEST(answers, are_taken_whole_with_their_values_and_never_as_keys)
{
    using enum terminal::terminal_answer::form;
    struct {
        std::string bytes;
        terminal::terminal_answer::form kind;
        int value, state;
        const char* text;
    } cases[] = {
        {"\x1b[?0u", kitty_flags, 0, 0, ""},
        {"\x1b[?13u", kitty_flags, 13, 0, ""},
        {"\x1b[?62;c", primary_attributes, 0, 0, ""},
        {"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", primary_attributes, 0, 0, ""},
        {"\x1b[>41;379;0c", secondary_attributes, 41, 0, ""},
        {"\x1b[>1;4000;21c", secondary_attributes, 1, 0, ""},
        {"\x1b[>4;2m", modify_other_keys, 2, 0, ""},
        {"\x1b[>4;0m", modify_other_keys, 0, 0, ""},
        {"\x1b[?1036;2$y", mode_report, 1036, 2, ""},
        {"\x1b[?66;1$y", mode_report, 66, 1, ""},
        {"\x1bP>|kitty(0.26.5)\x1b\\", version, 0, 0, "kitty(0.26.5)"},
        {"\x1bP>|XTerm(379)\x1b\\", version, 0, 0, "XTerm(379)"},
        {"\x1b[12;40R", cursor_position, 12, 40, ""},
        {"\x1b[?12;40;1R", other_report, 0, 0, ""},
        // The 8-bit forms a terminal that reads a character a byte answers
        // in, once asked to (S8C1T): CSI 0x9B, DCS 0x90, ST 0x9C.
        {"\x9b?64;1;2;6c", primary_attributes, 0, 0, ""},
        {"\x9b>41;379;0c", secondary_attributes, 41, 0, ""},
        {"\x9b?0u", kitty_flags, 0, 0, ""},
        {"\x9b" "12;5R", cursor_position, 12, 5, ""},
        {"\x90>|XTerm(379)\x9c", version, 0, 0, "XTerm(379)"},
        {"\x90>|XTerm(379)\x1b\\", version, 0, 0, "XTerm(379)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.substr(1));
        std::string followed = c.bytes + "a";
        decoded got = decode(terminal::bytes_of(followed), true, {del});
        const auto* answer = std::get_if<terminal::answered>(&got);
        ASSERT_TRUE(answer);
        EXPECT_EQ(c.bytes.size(), answer->length);
        EXPECT_EQ(c.kind, answer->reply.kind);
        EXPECT_EQ(c.value, answer->reply.value);
        EXPECT_EQ(c.state, answer->reply.state);
        EXPECT_EQ(c.text, terminal::text_of(answer->reply.text));
    }
}

// The longest answer taken is 256 bytes, whatever its kind; what has not
// ended by then is no answer.
TEST(answers, are_at_most_256_bytes_long)
{
    auto version = [](std::size_t size) { return "\x1bP>|" + std::string(size - 6, 'x') + "\x1b\\"; };
    auto mode_report = [](std::size_t size) { return "\x1b[?" + std::string(size - 7, '1') + ";2$y"; };
    EXPECT_EQ("answer 256", decoded_as(version(256), true));
    EXPECT_EQ("key 2 code 0", decoded_as(version(257), true));
    EXPECT_EQ("answer 256", decoded_as(mode_report(256), true));
    // A report longer than any answer is none: skipped whole.
    EXPECT_EQ("skip 257", decoded_as(mode_report(257), true));
    EXPECT_EQ("awaiting an answer", decoded_as(version(256).substr(0, 255), true));
    EXPECT_EQ("key 2 code 0", decoded_as(version(300).substr(0, 256), true));
}

// A cut answer is awaited for as long as an answer is (the wait's time
// runs from its first bytes); one whose end never comes is keys: Alt with
// [ or with Shift+P.
TEST(answers, cut_short_are_awaited_and_are_keys_when_their_end_never_comes)
{
    struct {
        std::string start;
        const char* then;
    } cases[] = {
        {"\x1b[?", "key 2 code 0"},        {"\x1b[?64;1", "key 2 code 0"}, {"\x1b[>41;3", "key 2 code 0"},
        {"\x1bP>", "key 2 code 0"},        {"\x1bP>|XTe", "key 2 code 0"}, {"\x1b[?1036;1$", "key 2 code 0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ("awaiting an answer", decoded_as(c.start, true)) << c.start.substr(1);
        EXPECT_EQ(c.then, decoded_as(c.start, false)) << c.start.substr(1);
    }
}

// Beside the answers to the wait's queries, only what no key sends is an
// answer, however nobody asked for it: a sequence with a private marker, a
// cursor position report on another row than the first (on the first it
// has the form of F3 with modifiers, and is the key). The rest are keys at
// once, however more may come, and nothing longer than any terminal gives
// is an answer.
TEST(answers, are_only_what_no_key_sends)
{
    struct {
        const char* why;
        std::string bytes;
        const char* unit;
    } cases[] = {
        {"Alt+Shift+P and 1 in one packet", "\x1bP1", "key 2 code 0"},
        {"a report of settings nobody asked for", "\x1bP1$r0m\x1b\\", "key 2 code 0"},
        {"a version that never ends", "\x1bP>|" + std::string(300, 'x'), "key 2 code 0"},
        {"attributes that never end", "\x1b[?" + std::string(300, '1'), "skip 303"},
        {"a private report with a colon", "\x1b[?1:2u", "answer 7"},
        {"a mode report ended wrong", "\x1b[?1$x", "answer 6"},
        {"a mouse report", "\x1b[<0;12;5M", "answer 10"},
        {"a kitty key report", "\x1b[97;5u", "key 7 code 1"},
        {"a cursor position report", "\x1b[12;40R", "answer 8"},
        {"a cursor position report on the first row, or Ctrl+F3", "\x1b[1;5R", "key 6 code 0"},
        {"F3 with no modifier", "\x1b[R", "key 3 code 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.unit, decoded_as(c.bytes, true)) << c.why;
}

// The 8-bit introducers begin the sequences their 7-bit forms do, keys
// among them; alone, or inside a UTF-8 character, they are no sequence.
TEST(answers, in_8_bit_forms_are_told_from_keys_and_from_letters)
{
    struct {
        const char* why;
        std::string bytes;
        bool more_may_come;
        const char* unit;
    } cases[] = {
        {"CSI A is Up", "\x9b" "A", true, "key 2 code 0"},
        {"SS3 P is F1", "\x8fP", true, "key 2 code 0"},
        {"CSI alone, the terminal quiet", "\x9b", false, "skip 1"},
        {"CSI alone, more to come", "\x9b", true, "awaiting more"},
        {"DCS before anything but an answer", "\x90" "a", true, "skip 1"},
        {"an accented capital whose second byte is CSI", "\xc3\x9b" "c", true, "skip 2"},
        {"an answer cut short", "\x9b?64;1", true, "awaiting an answer"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.unit, decoded_as(c.bytes, c.more_may_come)) << c.why;
}

// Escape typed right before an answer stays the Escape key, and however
// many Escapes come before it, an answer is never part of a key.
TEST(answers, after_escapes_leave_the_escapes_keys)
{
    struct {
        std::string bytes;
        const char* unit;
    } cases[] = {
        {"\x1b\x1b[?0u", "key 1 code 27"},
        {"\x1b\x1b[?64;1;2c", "key 1 code 27"},
        {"\x1b\x1b[>41;379;0c", "key 1 code 27"},
        {"\x1b\x1bP>|XTerm(379)\x1b\\", "key 1 code 27"},
        {"\x1b\x1b[12;5R", "key 1 code 27"},  // before a report nobody asked for
        {"\x1b\x1b\x1b[?u", "key 2 code 0"},  // Alt+Escape, then the answer
        {"\x1bP", "awaiting more"},           // ESC P may begin an answer
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.unit, decoded_as(c.bytes, true)) << testing::PrintToString(c.bytes);
    EXPECT_EQ("answer 4", decoded_as("\x1b[?u", true));
    EXPECT_EQ("key 2 code 0", decoded_as("\x1bP", false));  // Alt+Shift+P
}

}  // namespace
