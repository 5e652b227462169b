// The program in the terminals operators use, on a virtual display with
// real key presses: the key wait leaves the cursor where it was, and a few
// keys of every kind give the table's codes.
#include <fstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "emulators/key_presses.h"
#include "support/polling.h"
#include "support/programs.h"
#include "support/scratch_directory.h"
#include "support/x_session.h"

using testing_support::file_text;
using testing_support::payroll_program;
using testing_support::wait_for_file_text;

namespace {

struct terminal_case {
    const char* name;
    const char* program;  // what must be installed
    const char* package;
    const char* mode;     // as keycodes names it
};

void PrintTo(const terminal_case& c, std::ostream* os)
{
    *os << c.name;
}

class in_terminal : public ::testing::TestWithParam<terminal_case> {
protected:
    void SetUp() override
    {
        const terminal_case& c = GetParam();
        ASSERT_EQ(0, ::access(c.program, X_OK)) << c.name << " is missing: install the Debian package " << c.package;
        ASSERT_EQ("", x.problem());
    }
    void TearDown() override { x.close_terminal(); }

    testing_support::x_session x;
    testing_support::scratch_directory scratch{"terminal"};
    std::string directory = scratch.path();
};

TEST_P(in_terminal, a_key_wait_leaves_the_cursor_where_it_was)
{
    std::string cursor = directory + "/cursor", status = directory + "/status";
    std::string where = std::string(CURSOR_POSITION_PROGRAM) + " " + cursor;
    // Nothing is written but what the wait sends the terminal.
    ASSERT_TRUE(x.start(emulator_tests::emulators.at(GetParam().name),
                        "printf 'x\\n\\n    '; " + where + "; printf -- '-1\\n' | " + payroll_program() +
                            " > /dev/null; echo $? > " + status + "; " + where))
        << x.problem();
    // The helper switches line editing off too, for its own answer: the
    // key wait is only the one after it.
    ASSERT_TRUE(wait_for_file_text(cursor, "\n")) << "no cursor position before the wait";
    ASSERT_TRUE(x.wait_for_key_wait()) << file_text(cursor);
    x.press("Return");
    ASSERT_TRUE(wait_for_file_text(status, "\n")) << "the program did not end";
    EXPECT_EQ("0\n", file_text(status));
    testing_support::poll_until([&] { return testing_support::occurrences(file_text(cursor), "\n") >= 2; }, 10000);
    std::string positions = file_text(cursor);
    std::size_t first_end = positions.find('\n');
    ASSERT_NE(std::string::npos, positions.find('\n', first_end + 1)) << positions;
    EXPECT_EQ(positions.substr(0, first_end + 1), positions.substr(first_end + 1)) << "before, then after the wait";
}

TEST_P(in_terminal, keys_of_every_kind_give_the_codes_of_the_table)
{
    emulator_tests::expect_key_table(x, emulator_tests::emulators.at(GetParam().name),
                                     {{"a", "97"}, {"shift+a", "65"}, {"ctrl+a", "1"}, {"Escape", "27"},
                                      {"Up", "0 72"}, {"F5", "0 63"}, {"Insert", "0 82"}, {"Delete", "0 83"},
                                      {"Pause", ""}},
                                     GetParam().mode);
}

// With its extended-keys option on, tmux passes on the modified keys that
// xterm reports to it, and the combinations the usual keys cannot tell
// apart are exact inside tmux too.
TEST(in_tmux, with_extended_keys_tells_modified_keys_apart)
{
    ASSERT_EQ(0, ::access("/usr/bin/tmux", X_OK)) << "tmux is missing: install the Debian package tmux";
    testing_support::x_session x;
    ASSERT_EQ("", x.problem());
    testing_support::scratch_directory scratch("tmux");
    std::string config = scratch / "tmux.conf";
    std::ofstream(config) << "set -g extended-keys on\n";
    emulator_tests::expect_key_table(x,
                                     {"xterm", "-title", "{title}", "-e", "tmux", "-L", "payroll-extended-keys", "-f",
                                      config, "new-session"},
                                     {{"ctrl+1", ""}, {"ctrl+Return", "10"}, {"ctrl+semicolon", ""}, {"a", "97"},
                                      {"ctrl+a", "1"}, {"shift+Tab", "0 15"}},
                                     "teclas modificadas do xterm");
}

INSTANTIATE_TEST_SUITE_P(
    operators_use, in_terminal,
    ::testing::Values(terminal_case{"st", "/usr/bin/st", "stterm", "simples"},
                      terminal_case{"urxvt", "/usr/bin/urxvt", "rxvt-unicode", "simples"},
                      terminal_case{"lxterminal", "/usr/bin/lxterminal", "lxterminal", "simples"},
                      // tmux is asked for modified keys; without its
                      // extended-keys option it goes on sending the usual ones.
                      terminal_case{"tmux", "/usr/bin/tmux", "tmux", "teclas modificadas do xterm"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
