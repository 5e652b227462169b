#include <string>

#include <gtest/gtest.h>

#include "support/programs.h"
#include "support/pty_session.h"
#include "support/run.h"

using testing_support::keycodes_program;

namespace {

TEST(keycodes, shows_both_codes_of_each_key_and_ends_on_ctrl_c_twice)
{
    testing_support::pty_session tty(keycodes_program());
    ASSERT_TRUE(tty.wait_for("Ctrl+C duas vezes seguidas termina."));
    const std::pair<const char*, const char*> keys[] = {
        {"a", "97"}, {"\x1b[A", "0 72"}, {"\x1bOP", "0 59"}, {"\x1b[1;5D", "0 115"}, {"\x03", "3"}, {" ", "32"},
    };
    for (auto [bytes, shown] : keys) {
        ASSERT_TRUE(tty.wait_for_key_mode(true));
        tty.type(bytes);
        EXPECT_TRUE(tty.wait_for_line(shown)) << bytes << " should show " << shown;
    }
    // Each Ctrl+C once the one before has been shown: between two waits the
    // terminal is back in its own mode, where Ctrl+C is the interrupt.
    for (int k = 0; k < 2; k++) {
        ASSERT_TRUE(tty.wait_for_key_mode(true));
        tty.type("\x03");
        ASSERT_TRUE(tty.wait_for_line("3"));
    }
    EXPECT_EQ(0, tty.wait_exit());
    EXPECT_TRUE(testing_support::same_mode(tty.initial_mode(), tty.mode()));
}

TEST(keycodes, without_a_terminal_says_so_and_fails)
{
    testing_support::outcome got = testing_support::run(keycodes_program(), "");
    EXPECT_EQ(1, got.status);
    EXPECT_NE(std::string::npos, got.err.find("terminal")) << got.err;
}

}  // namespace
