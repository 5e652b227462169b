// The program and keycodes in xterm on a virtual display, with real key
// presses: what an operator at xterm gets.
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "emulators/key_presses.h"
#include "support/programs.h"
#include "support/prompts.h"
#include "support/scratch_directory.h"
#include "support/text.h"
#include "support/worked_example.h"
#include "support/x_session.h"

using testing_support::file_text;
using testing_support::keycodes_program;
using testing_support::occurrences;
using testing_support::payroll_program;
using testing_support::wait_for_file_text;
using testing_support::x_session;

namespace {

// Alt+Enter is xterm's own shortcut for full screen: turned off, so that the
// program gets the key.
const std::vector<std::string> xterm = {"xterm", "-xrm", "XTerm*omitTranslation: fullscreen", "-title", "{title}",
                                        "-e"};

class in_xterm : public ::testing::Test {
protected:
    static void SetUpTestSuite() { x = new x_session; }
    static void TearDownTestSuite() { delete x; }

    void SetUp() override
    {
        ASSERT_EQ("", x->problem());
        ASSERT_EQ(0, ::access("/usr/bin/xterm", X_OK)) << "xterm is missing: install the Debian package xterm";
    }
    void TearDown() override { x->close_terminal(); }

    // Runs `program` in xterm with its standard output going to a file.
    void start(const std::string& program)
    {
        ASSERT_TRUE(x->start(xterm, program + " > " + out + "; echo $? > " + status)) << x->problem();
    }
    std::string exit_status()
    {
        wait_for_file_text(status, "\n");
        return file_text(status);
    }

    static x_session* x;
    testing_support::scratch_directory directory{"xterm"};
    std::string out = directory / "out", status = directory / "status";
};

x_session* in_xterm::x = nullptr;

namespace prompts = testing_support::prompts;
namespace worked_example = testing_support::worked_example;
const std::string& code_prompt = prompts::code;

TEST_F(in_xterm, keycodes_shows_the_codes_of_real_key_presses)
{
    start(keycodes_program());
    ASSERT_TRUE(wait_for_file_text(out, "termina.\n"));
    for (const char* key : {"Return", "1", "Escape", "Up", "ctrl+c", "shift+Tab", "F1", "ctrl+c", "ctrl+c"})
        ASSERT_NO_FATAL_FAILURE(emulator_tests::press_in_the_wait(*x, out, key, true));
    EXPECT_EQ("0\n", exit_status());
    EXPECT_EQ("13\n49\n27\n0 72\n3\n0 15\n0 59\n3\n3\n", file_text(out).substr(file_text(out).find("termina.\n") + 9));
}

struct ending_key {
    const char* name;
    const char* keys;
};

void PrintTo(const ending_key& k, std::ostream* os)
{
    *os << k.name;
}

class ends_in_xterm : public in_xterm, public ::testing::WithParamInterface<ending_key> {};

TEST_P(ends_in_xterm, after_the_report)
{
    start(payroll_program());
    ASSERT_TRUE(wait_for_file_text(out, code_prompt));
    x->type("-1\n");
    ASSERT_TRUE(x->wait_for_key_wait()) << file_text(out);
    x->press(GetParam().keys);
    EXPECT_EQ("0\n", exit_status()) << file_text(out);
    EXPECT_EQ(1u, occurrences(file_text(out), code_prompt));
}

INSTANTIATE_TEST_SUITE_P(keys, ends_in_xterm,
                         ::testing::Values(ending_key{"enter", "Return"}, ending_key{"escape", "Escape"},
                                           ending_key{"arrow", "Down"}, ending_key{"ctrl_c", "ctrl+c"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(in_xterm, digit_1_starts_another_cycle)
{
    start(payroll_program());
    ASSERT_TRUE(wait_for_file_text(out, code_prompt));
    x->type(worked_example::session());
    ASSERT_TRUE(wait_for_file_text(out, worked_example::shown.slq));
    ASSERT_TRUE(x->wait_for_key_wait());
    x->press("1");
    // Typed only at the prompt: keys that reach the terminal during the wait
    // miss the line mode's translation of Enter.
    ASSERT_TRUE(wait_for_file_text(out, worked_example::shown.slq + "\n\n" + prompts::first_code)) << file_text(out);
    x->type("-1\n");
    ASSERT_TRUE(x->wait_for_key_wait()) << file_text(out);
    x->press("Return");
    EXPECT_EQ("0\n", exit_status());
    EXPECT_EQ(3u, occurrences(file_text(out), prompts::code_label));
    EXPECT_EQ(2u, occurrences(file_text(out), worked_example::net_line));
}

TEST_F(in_xterm, every_key_it_tells_apart_gives_the_code_of_the_table)
{
    // xterm sends a plain digit for Ctrl or Alt with a keypad digit while
    // Num Lock is on, so those combinations cannot be told apart there.
    std::vector<emulator_tests::key_press_case> keys = emulator_tests::common_keys;
    keys.insert(keys.end(), {{"ctrl+KP_Multiply", "0 150"}, {"KP_Enter", "13"}});
    emulator_tests::expect_key_table(*x, xterm, keys, "teclas modificadas do xterm");
}

}  // namespace
