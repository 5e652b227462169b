/*
 * Runs byte strings through as_line_mode_would_take with hand-built termios settings, so no real
 * terminal is involved. Each result is checked as the text a program would read (line) and what
 * the screen would have shown (echo).
 */
#include "terminal/keys/typed_ahead_posix.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// A terminal's usual line mode: Enter as a line end, echo with ^X for
// control characters, DEL erasing and Ctrl+U killing the line.
termios usual_mode()
{
    // Zeroing leaves every flag and control character not set below at 0, so a typed zero byte
    // matches those unset slots.
    termios mode{};
    mode.c_iflag = ICRNL;
    mode.c_lflag = ICANON | ECHO | ECHOE | ECHOCTL;
    mode.c_cc[VERASE] = 0x7f;
    mode.c_cc[VKILL] = 0x15;
    return mode;
}

terminal::typed_ahead take(const std::string& bytes, const termios& mode = usual_mode())
{
    // The explicit size carries embedded zero bytes through.
    return terminal::as_line_mode_would_take(
        std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), mode);
}

TEST(typed_ahead, takes_keys_as_the_line_mode_would_have)
{
    struct {
        const char* why;
        // An erase shortens line but only adds to echo: 1, 7, DEL, 2, Enter reads "12\n" yet
        // echoes "17\b \b2\n". Literals are split where a following digit would extend the hex
        // escape.
        std::string bytes, line, echo;
    } cases[] = {
        {"enter is a line end", "7\r", "7\n", "7\n"},
        {"a line end typed as ctrl_j stays one", "7\n", "7\n", "7\n"},
        {"erase takes back a byte", "17\x7f" "2\r", "12\n", "17\b \b2\n"},
        {"erase stops at the line start", "1\r\x7f" "2", "1\n2", "1\n2"},
        {"kill takes back the line", "1\r23\x15" "4", "1\n4", "1\n23\b \b\b \b4"},
        {"control characters echo as caret", "\x1b[A", "\x1b[A", "^[[A"},
        {"an erased control character takes two columns", "\x01\x7f", "", "^A\b \b\b \b"},
        {"a zero byte is no erase character", std::string("a\0", 2), std::string("a\0", 2), "a^@"},
    };
    for (const auto& c : cases) {
        terminal::typed_ahead got = take(c.bytes);
        EXPECT_EQ(c.line, got.line) << c.why;
        EXPECT_EQ(c.echo, got.echo) << c.why;
    }
}

TEST(typed_ahead, follows_the_terminal_mode)
{
    termios mode = usual_mode();
    mode.c_lflag &= ~ECHO;
    EXPECT_EQ("", take("7\r", mode).echo);
    EXPECT_EQ("7\n", take("7\r", mode).line);

    mode = usual_mode();
    // Assigning, not or-ing, also clears ICRNL.
    mode.c_iflag = IGNCR;
    EXPECT_EQ("7", take("7\r", mode).line);

    mode = usual_mode();
    mode.c_iflag = INLCR;
    EXPECT_EQ("7\r", take("7\n", mode).line);

    mode = usual_mode();
    mode.c_lflag &= ~ICANON;  // no line editing: erase is a byte like any other
    EXPECT_EQ("1\x7f", take("1\x7f", mode).line);
}

}  // namespace
