// The key after each report, pressed at a pseudo-terminal: which keys start
// another cycle, which end the program, and the terminal mode after both.
#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "support/pay_statement.h"
#include "support/programs.h"
#include "support/prompts.h"
#include "support/pty_session.h"
#include "support/run.h"
#include "support/text.h"

using testing_support::payroll_program;
using testing_support::pty_session;
using testing_support::occurrences;
using testing_support::same_mode;

namespace {

const std::string& code_prompt = testing_support::prompts::code;

struct key_case {
    const char* name;
    // What the terminal sends for the key, which may be several bytes: the arrow is three but
    // counts as one key.
    const char* bytes;
    // Whether the key starts another cycle; if not, the program ends with status 0.
    bool continues;
};

void PrintTo(const key_case& c, std::ostream* os)
{
    *os << c.name;
}

// Ends an entry at once with -1 and waits until the program waits for the
// key that follows its (empty) report.
void reach_the_key_wait(pty_session& tty)
{
    // The code -1 closes the entry with no employee in the table, so the key wait comes without
    // any statement to read past.
    tty.type("-1\r");
    ASSERT_TRUE(tty.wait_for_key_mode(true));
}

class continue_key : public ::testing::TestWithParam<key_case> {};

TEST_P(continue_key, decides_on_the_next_cycle_and_restores_the_terminal)
{
    pty_session tty(payroll_program());
    ASSERT_TRUE(tty.wait_for(code_prompt));
    ASSERT_NO_FATAL_FAILURE(reach_the_key_wait(tty));
    tty.type(GetParam().bytes);
    if (GetParam().continues) {
        // A second code prompt shows that the key was taken as "go on". The mode is compared here,
        // while the program is still running, because the prompt needs the terminal's own line
        // editing back.
        ASSERT_TRUE(tty.wait_for(code_prompt)) << tty.screen();
        EXPECT_TRUE(same_mode(tty.initial_mode(), tty.mode()));
        ASSERT_NO_FATAL_FAILURE(reach_the_key_wait(tty));
        // Enter ends the second cycle, so both kinds of key reach the same final checks.
        tty.type("\r");
    }
    EXPECT_EQ(0, tty.wait_exit());
    EXPECT_TRUE(same_mode(tty.initial_mode(), tty.mode()));
    // Counts prompts over the whole session: two when the key continues, one when it ends.
    EXPECT_EQ(GetParam().continues ? 2u : 1u, occurrences(tty.screen(), code_prompt)) << tty.screen();
}

// Slash (47) and 0 (48) sit on either side of the limit. The two backspaces show that the raw byte
// is not what is compared: 0x7f ends the program although it is above 48, and 0x08 continues
// although it is below.
INSTANTIATE_TEST_SUITE_P(
    keys, continue_key,
    ::testing::Values(key_case{"enter", "\r", false}, key_case{"space", " ", false},
                      key_case{"minus", "-", false}, key_case{"ctrl_c", "\x03", false},
                      key_case{"escape", "\x1b", false}, key_case{"arrow", "\x1b[A", false},
                      key_case{"backspace", "\x7f", false}, key_case{"slash_47", "/", false},
                      key_case{"digit_0_48", "0", true}, key_case{"digit_1", "1", true},
                      key_case{"question_mark", "?", true}, key_case{"letter", "a", true},
                      key_case{"ctrl_backspace", "\x08", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(cycles, a_second_cycle_appends_and_reports_every_employee)
{
    pty_session tty(payroll_program());
    ASSERT_TRUE(tty.wait_for(code_prompt));
    // Both employees and the closing -1 are typed ahead in one go. Each name stands on a line of
    // its own, and the six figures share the next one.
    tty.type("1\rAna\r2000 0 0 0 0 0\r2\rBia\r1000 0 0 0 0 0\r-1\r");
    ASSERT_TRUE(tty.wait_for("Bia"));
    ASSERT_TRUE(tty.wait_for_key_mode(true));
    tty.type("1");
    ASSERT_TRUE(tty.wait_for(code_prompt));
    // This time the entry is closed with 0 instead of -1.
    tty.type("3\rCid\r3200 0 10 0 0 0\r0\r");
    ASSERT_TRUE(tty.wait_for("Ana"));
    ASSERT_TRUE(tty.wait_for("Bia"));
    ASSERT_TRUE(tty.wait_for("Cid"));
    // Cid's net pay: 3200 plus 240 for ten night hours is 3440, less 256 and 447.2.
    ASSERT_TRUE(tty.wait_for(testing_support::statement_labels::net + "2736.8"));
    ASSERT_TRUE(tty.wait_for_key_mode(true));
    tty.type("\r");
    EXPECT_EQ(0, tty.wait_exit());
}

TEST(cycles, a_key_typed_before_the_wait_is_kept)
{
    pty_session tty(payroll_program());
    ASSERT_TRUE(tty.wait_for(code_prompt));
    // Typed at once: the 1 reaches the terminal before the wait begins.
    tty.type("-1\r1");
    // Nothing more has been typed, so a new prompt can only come from the early 1. Switching the
    // terminal's mode in a way that discards pending input would lose it.
    ASSERT_TRUE(tty.wait_for(code_prompt)) << tty.screen();
    ASSERT_NO_FATAL_FAILURE(reach_the_key_wait(tty));
    tty.type("\r");
    EXPECT_EQ(0, tty.wait_exit());
}

TEST(cycles, the_wait_shows_nothing_of_the_key)
{
    pty_session tty(payroll_program());
    ASSERT_TRUE(tty.wait_for(code_prompt));
    ASSERT_NO_FATAL_FAILURE(reach_the_key_wait(tty));
    // Marks where the screen ends before the key, so that an x in earlier text does not count.
    std::size_t shown = tty.screen().size();
    tty.type("x");
    ASSERT_TRUE(tty.wait_for(code_prompt));
    EXPECT_EQ(std::string::npos, tty.screen().find('x', shown));
    ASSERT_NO_FATAL_FAILURE(reach_the_key_wait(tty));
    tty.type("\r");
    EXPECT_EQ(0, tty.wait_exit());
    // After the last prompt the screen holds the echoed -1 and its line end. An echoed Enter would
    // add a second line end right behind it, which is the pair searched for.
    EXPECT_EQ(std::string::npos, tty.screen().find("\r\n\r\n", tty.screen().rfind(code_prompt)));
}

struct signal_case {
    const char* name;
    int number;
};

class ending_signal : public ::testing::TestWithParam<signal_case> {};

TEST_P(ending_signal, in_the_wait_restores_the_terminal_and_ends_by_that_signal)
{
    pty_session tty(payroll_program());
    ASSERT_TRUE(tty.wait_for(code_prompt));
    ASSERT_NO_FATAL_FAILURE(reach_the_key_wait(tty));
    // Sent directly to the program, because in the key wait Ctrl+C is an ordinary key and raises
    // no signal.
    tty.signal(GetParam().number);
    // For example 130 for SIGINT, which is 2, where a key that ends the program gives 0.
    EXPECT_EQ(128 + GetParam().number, tty.wait_exit());
    EXPECT_TRUE(same_mode(tty.initial_mode(), tty.mode()));
}

INSTANTIATE_TEST_SUITE_P(signals, ending_signal,
                         ::testing::Values(signal_case{"term", SIGTERM}, signal_case{"hup", SIGHUP},
                                           signal_case{"quit", SIGQUIT}, signal_case{"int", SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(cycles, a_stop_in_the_wait_restores_the_terminal_and_continuing_waits_again)
{
    pty_session tty(payroll_program());
    ASSERT_TRUE(tty.wait_for(code_prompt));
    ASSERT_NO_FATAL_FAILURE(reach_the_key_wait(tty));
    tty.signal(SIGTSTP);
    ASSERT_TRUE(tty.wait_stopped());
    // Compared while the program is stopped, when the terminal is in other hands.
    EXPECT_TRUE(same_mode(tty.initial_mode(), tty.mode()));
    tty.foreground();
    // The program has to set the key mode again by itself after continuing; without that, the 1
    // below would wait for an Enter.
    ASSERT_TRUE(tty.wait_for_key_mode(true));
    tty.type("1");
    ASSERT_TRUE(tty.wait_for(code_prompt));
    ASSERT_NO_FATAL_FAILURE(reach_the_key_wait(tty));
    tty.type(" ");
    EXPECT_EQ(0, tty.wait_exit());
    EXPECT_TRUE(same_mode(tty.initial_mode(), tty.mode()));
}

TEST(cycles, ctrl_c_at_a_prompt_ends_the_program_by_the_signal)
{
    pty_session tty(payroll_program());
    ASSERT_TRUE(tty.wait_for(code_prompt));
    tty.type("\x03");
    // At a prompt the terminal is in its own mode and turns the byte into SIGINT, so the status is
    // 130. The same byte in the key wait ends the program with 0.
    EXPECT_EQ(128 + SIGINT, tty.wait_exit());
}

TEST(cycles, without_a_terminal_the_wait_ends_the_program_at_once)
{
    testing_support::outcome got = testing_support::run(payroll_program(), "-1\n");
    EXPECT_FALSE(got.timed_out);
    EXPECT_EQ(0, got.status);
    // The output is the first prompt and nothing else: no statement for an empty table, and no
    // second cycle.
    EXPECT_EQ(testing_support::prompts::first_code, got.out);
}

}  // namespace
