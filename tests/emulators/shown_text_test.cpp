// A script of names that try to act on the terminal, run with the
// statements on the terminal itself, in real terminal emulators on a
// virtual display: kitty, and xterm reading UTF-8 and reading a character
// a byte. Afterwards the terminal's modes are as they were (no alternate
// screen, mouse reporting, bracketed paste or kitty flags), the program
// waits for the key an operator presses, and nothing a name made the
// terminal answer decides it.
#include <fstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "emulators/key_presses.h"
#include "support/programs.h"
#include "support/scratch_directory.h"
#include "support/x_session.h"

using testing_support::file_text;
using testing_support::wait_for_file_text;

namespace {

// Each name switches something on, asks the terminal to answer, or retitles
// the window, with controls of both widths; and the accented capitals.
const char* const names[] = {
    "A\xc2\x9b?1049h",         "B\xc2\x9b?1000h", "C\xc2\x9b?2004h",       "D\xc2\x9b>1u",
    "E\xc2\x9b" "6n",          "F\xc2\x9b" "c",   "G\xc2\x9d" "2;TITLE\xc2\x9c", "H\x9b?1049h",
    "I\x9b" "62;0\"p",         "J\x9b" "c",       "K\x9b" "6n",            "L\x1b[?2004h",
    "M\x1b]2;TITLE\x1b\\",
    "\xc3\x9bRSULA \xc3\x89LIO",
};

struct terminal_case {
    const char* name;
    std::vector<std::string> emulator;
    const char* program;  // what must be installed
};

void PrintTo(const terminal_case& c, std::ostream* os)
{
    *os << c.name;
}

class script_of_names : public ::testing::TestWithParam<terminal_case> {};

TEST_P(script_of_names, leaves_the_terminal_as_found_and_decides_no_key)
{
    const terminal_case& c = GetParam();
    ASSERT_EQ(0, ::access(c.program, X_OK)) << c.program << " is missing";
    testing_support::x_session x;
    ASSERT_EQ("", x.problem());
    testing_support::scratch_directory scratch("names");
    std::string script = scratch / "script", status = scratch / "status", state = scratch / "state";
    {
        std::ofstream out(script);
        for (const char* name : names)
            out << "1\n" << name << "\n2000 0 0 0 0 0\n";
        out << "-1\n";
    }
    ASSERT_TRUE(x.start(c.emulator, testing_support::payroll_program() + " < " + script + "; echo $? > " + status +
                                        "; " + TERMINAL_STATE_PROGRAM + " " + state))
        << x.problem();
    ASSERT_TRUE(x.wait_for_key_wait()) << "the program does not wait for its key";
    x.press("Return");
    ASSERT_TRUE(wait_for_file_text(status, "\n")) << "the program did not end";
    EXPECT_EQ("0\n", file_text(status));
    ASSERT_TRUE(wait_for_file_text(state, "\n")) << "the terminal told nothing of its state";
    std::string told = file_text(state);
    // The modes reset (2), or unknown to the terminal (0); kitty's flags
    // none, where it has them; the answers in their 7-bit form.
    for (const char* mode : {"1049", "1000", "2004"}) {
        std::string set = std::string("ESC[?") + mode + ";1$y";
        EXPECT_EQ(std::string::npos, told.find(set)) << mode << " left on: " << told;
    }
    EXPECT_EQ(std::string::npos, told.find("ESC[?1u")) << told;
    EXPECT_EQ(std::string::npos, told.find("<155>")) << "answers in 8-bit form: " << told;
    EXPECT_NE(std::string::npos, told.find("ESC[?")) << told;
    EXPECT_EQ(std::string::npos, x.window_title().find("TITLE")) << "retitled: " << x.window_title();
}

INSTANTIATE_TEST_SUITE_P(
    terminals, script_of_names,
    ::testing::Values(terminal_case{"kitty", emulator_tests::emulators.at("kitty"), "/usr/bin/kitty"},
                      terminal_case{"xterm_utf8", {"env", "LC_ALL=C.UTF-8", "xterm", "-u8", "-title", "{title}", "-e"},
                                    "/usr/bin/xterm"},
                      terminal_case{"xterm_8_bit", {"env", "LC_ALL=C", "xterm", "+u8", "-title", "{title}", "-e"},
                                    "/usr/bin/xterm"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
