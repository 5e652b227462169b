/*
 * Feeds byte strings to parse_answer through one helper and checks how it sorts them: a whole
 * answer, with its kind, length and numbers; a key, which is no answer; or a beginning that needs
 * more bytes. Each call stands alone, with no state carried from one to the next. The length limit
 * is tested from both sides, since it decides when waiting for more must end.
 */
#include "terminal/keys/terminal_answers.h"

#include <string>

#include <gtest/gtest.h>

using terminal::parse_answer;
using terminal::terminal_answer;

namespace {

terminal_answer parsed(const std::string& bytes)
{
    return parse_answer(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

TEST(terminal_answers, are_recognised_whole_with_their_values)
{
    struct {
        std::string bytes;
        decltype(terminal_answer::kind) kind;
        // Which number this is depends on the kind: the first of 41;379;0, the second of 4;2, the
        // mode in 1036;2. Versions and primary attributes expect 0, whatever numbers they carry.
        int value;
    } cases[] = {
        {"\x1b[?0u", terminal_answer::kitty_flags, 0},
        {"\x1b[?13u", terminal_answer::kitty_flags, 13},
        {"\x1b[?62;c", terminal_answer::primary_attributes, 0},
        {"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", terminal_answer::primary_attributes, 0},
        {"\x1b[>41;379;0c", terminal_answer::secondary_attributes, 41},
        {"\x1b[>1;4000;21c", terminal_answer::secondary_attributes, 1},
        {"\x1b[>4;2m", terminal_answer::modify_other_keys, 2},
        {"\x1b[?1036;2$y", terminal_answer::mode_report, 1036},
        {"\x1bP>|kitty(0.26.5)\x1b\\", terminal_answer::version, 0},
        // Keys, not answers.
        {"a", terminal_answer::not_an_answer, 0},
        {"\x1b[A", terminal_answer::not_an_answer, 0},
        {"\x1b[97;5u", terminal_answer::not_an_answer, 0},
        {"\x1bOP", terminal_answer::not_an_answer, 0},
    };
    for (const auto& c : cases) {
        terminal_answer got = parsed(c.bytes);
        // substr(1) keeps the escape byte out of the failure message; for "a" it leaves an empty
        // string.
        EXPECT_EQ(c.kind, got.kind) << c.bytes.substr(1);
        if (c.kind != terminal_answer::not_an_answer) {
            EXPECT_EQ(c.bytes.size(), got.length) << c.bytes.substr(1);
            EXPECT_EQ(c.value, got.value) << c.bytes.substr(1);
        }
    }
}

TEST(terminal_answers, tell_xterm_by_its_version_and_mode_states)
{
    EXPECT_TRUE(parsed("\x1bP>|XTerm(379)\x1b\\").xterm_version);
    EXPECT_FALSE(parsed("\x1bP>|kitty(0.26.5)\x1b\\").xterm_version);
    EXPECT_EQ(2, parsed("\x1b[?1036;2$y").state);
    EXPECT_EQ(1, parsed("\x1b[?66;1$y").state);
}

// The longest answer taken is 256 bytes, whatever its kind; what has not
// ended by then is no answer.
TEST(terminal_answers, are_at_most_256_bytes_long)
{
    auto version = [](std::size_t size) { return "\x1bP>|" + std::string(size - 6, 'x') + "\x1b\\"; };
    // The fixed bytes number 3 + 4, so size 256 means 249 digits, more than an int holds: only the
    // kind is compared.
    auto mode_report = [](std::size_t size) { return "\x1b[?" + std::string(size - 7, '1') + ";2$y"; };
    EXPECT_EQ(terminal_answer::version, parsed(version(256)).kind);
    EXPECT_EQ(terminal_answer::not_an_answer, parsed(version(257)).kind);
    EXPECT_EQ(terminal_answer::mode_report, parsed(mode_report(256)).kind);
    EXPECT_EQ(terminal_answer::not_an_answer, parsed(mode_report(257)).kind);
    // Cut to 255 bytes, the answer lacks only its final backslash, which still fits the limit.
    EXPECT_EQ(terminal_answer::need_more, parsed(version(256).substr(0, 255)).kind);
    EXPECT_EQ(terminal_answer::not_an_answer, parsed(version(300).substr(0, 256)).kind);
}

TEST(terminal_answers, cut_short_ask_for_more)
{
    for (const char* start : {"\x1b", "\x1b[", "\x1b[?", "\x1b[?62;", "\x1b[>41;3", "\x1bP", "\x1bP>", "\x1bP>|XTe",
                              "\x1b[?1036;2$"})
        EXPECT_EQ(terminal_answer::need_more, parsed(start).kind) << start + 1;
}

}  // namespace
