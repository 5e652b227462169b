// Keys typed in one burst with the continue key, at a pseudo-terminal: what
// the key wait leaves to the readers must give the records, and the end,
// that the same keys typed at the prompt the key opens give, whatever the
// terminal's line mode makes of them (its editing characters, end of file,
// signals) and when an answer among them is refused; each shown at the
// prompt that reads it, and a key among them deciding the next wait.
#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "support/pay_statement.h"
#include "support/programs.h"
#include "support/prompts.h"
#include "support/pty_session.h"
#include "support/text.h"

using testing_support::occurrences;
using testing_support::payroll_program;
using testing_support::pty_session;

namespace {

const std::string& code_prompt = testing_support::prompts::code;
namespace labels = testing_support::statement_labels;
const std::string employee_answers = "2000 0 0 0 0 0\r";

struct burst_case {
    const char* name;
    std::string keys;     // typed after the continue key
    std::string refused;  // when one answer is refused: what is typed once it is asked again
    bool utf8;            // the line mode takes UTF-8 characters whole
    const char* shown;    // the name the statement shows; none when the program ends by SIGINT
};

void PrintTo(const burst_case& c, std::ostream* os)
{
    *os << c.name;
}

struct outcome {
    std::string statements;  // what the screen shows from the first statement on
    int status;
};

// Ends a first entry at once; at the key wait, types the continue key and
// the keys in one burst, or the key alone and the keys at the prompt it
// opens; then ends at the next key wait.
outcome typed(const burst_case& c, bool across_the_wait)
{
    testing_support::job_options job;
    job.utf8 = c.utf8;
    pty_session tty(payroll_program(), testing_support::plain_terminal, job);
    outcome got{"", -1};
    if (!tty.wait_for(code_prompt))
        return got;
    tty.type("-1\r");
    if (!tty.wait_for_key_mode(true))
        return got;
    if (across_the_wait) {
        tty.type("1" + c.keys);
    } else {
        tty.type("1");
        if (!tty.wait_for(code_prompt) || !tty.wait_reading_input())
            return got;
        tty.type(c.keys);
    }
    if (!c.refused.empty()) {
        if (!tty.wait_for("Valor invalido") || !tty.wait_reading_input())
            return got;
        tty.type(c.refused);
    }
    if (c.shown) {
        if (!tty.wait_for(labels::net + "1580\r\n") || !tty.wait_for_key_mode(true))
            return got;
        tty.type("\r");
    }
    got.status = tty.wait_exit();
    std::string screen = testing_support::without_sequences(tty.screen());
    std::size_t first = screen.find(labels::name);
    got.statements = first == std::string::npos ? "" : screen.substr(first);
    return got;
}

class burst : public ::testing::TestWithParam<burst_case> {};

TEST_P(burst, across_the_key_wait_gives_what_typing_it_at_the_prompt_gives)
{
    const burst_case& c = GetParam();
    outcome at_the_prompt = typed(c, false);
    outcome across = typed(c, true);
    if (c.shown) {
        EXPECT_EQ(0, at_the_prompt.status);
        EXPECT_EQ(0u, at_the_prompt.statements.find(labels::name + c.shown + "\r\n"))
            << testing::PrintToString(at_the_prompt.statements);
        EXPECT_NE(std::string::npos, at_the_prompt.statements.find(labels::salary + "2000\r\n"));
    } else {
        EXPECT_EQ(128 + SIGINT, at_the_prompt.status);
    }
    EXPECT_EQ(at_the_prompt.status, across.status);
    EXPECT_EQ(at_the_prompt.statements, across.statements) << testing::PrintToString(across.statements);
}

INSTANTIATE_TEST_SUITE_P(
    keys, burst,
    ::testing::Values(
        burst_case{"erase_a_byte", "7\rJo\xc3\xa3\x7fo\r" + employee_answers + "-1\r", "", false, "Jo\xc3o"},
        burst_case{"erase_a_utf8_character", "7\rJo\xc3\xa3\x7fo\r" + employee_answers + "-1\r", "", true, "Joo"},
        burst_case{"word_erase", "7\rAnx Bob\x17" "An\r" + employee_answers + "-1\r", "", false, "Anx An"},
        burst_case{"kill", "7\rxyz\x15" "Ana\r" + employee_answers + "-1\r", "", false, "Ana"},
        burst_case{"end_of_file_inside_a_line", "7\rAn\x04" "a\r" + employee_answers + "-1\r", "", false, "Ana"},
        burst_case{"end_of_file_at_the_start_of_a_line", "7\rAna\r" + employee_answers + "\x04", "", false, "Ana"},
        burst_case{"literal_next", "7\rAna\x16\x15\r" + employee_answers + "-1\r", "", false, "Ana^U"},
        burst_case{"a_refused_answer_takes_the_rest_with_it", "17\rAna\rabc\r9\r", employee_answers + "-1\r", false,
                   "Ana"},
        burst_case{"interrupt", "7\rAn\x03", "", false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// One employee entered at once, and the key wait after its statement.
void enter_one_employee(pty_session& tty)
{
    ASSERT_TRUE(tty.wait_for(code_prompt));
    tty.type("7\rAna\r" + employee_answers + "-1\r");
    ASSERT_TRUE(tty.wait_for(labels::net + "1580\r\n"));
    ASSERT_TRUE(tty.wait_for_key_mode(true));
}

const std::string net_line = labels::net + "1580\r\n";

// The keys of two cycles and the end in one burst: the wait after the
// second entry takes its key from those already typed, as when they are
// typed one at a time.
TEST(typed_ahead, a_burst_past_the_next_entry_decides_the_wait_after_it_too)
{
    pty_session tty(payroll_program());
    ASSERT_NO_FATAL_FAILURE(enter_one_employee(tty));
    tty.type("1-1\r1-1\r\r");
    EXPECT_EQ(0, tty.wait_exit()) << testing::PrintToString(tty.screen());
    EXPECT_EQ(3u, occurrences(tty.screen(), net_line));
    EXPECT_EQ(3u, occurrences(tty.screen(), testing_support::on_a_terminal(testing_support::prompts::first_code)));
    EXPECT_TRUE(testing_support::same_mode(tty.initial_mode(), tty.mode()));
}

// a continues; the - typed with it is shown at the code prompt that reads
// it, before the 1 typed there: the operator sees the -1 the program gets.
TEST(typed_ahead, keys_typed_with_the_deciding_key_are_shown_at_the_prompt_that_reads_them)
{
    pty_session tty(payroll_program());
    ASSERT_NO_FATAL_FAILURE(enter_one_employee(tty));
    tty.type("a-");
    ASSERT_TRUE(tty.wait_for(code_prompt));
    ASSERT_TRUE(tty.wait_reading_input());
    tty.type("1\r");
    ASSERT_TRUE(tty.wait_for(net_line));
    ASSERT_TRUE(tty.wait_for_key_mode(true));
    tty.type("\r");
    EXPECT_EQ(0, tty.wait_exit());
    EXPECT_EQ(1u, occurrences(tty.screen(), code_prompt + "-1\r\n")) << testing::PrintToString(tty.screen());
    EXPECT_EQ(2u, occurrences(tty.screen(), net_line));
}

// At a terminal that reports keys as the kitty protocol does, a name typed
// fast behind the continue key and the code keeps its letters beyond ASCII.
TEST(typed_ahead, letters_beyond_ascii_reported_by_the_kitty_protocol_reach_the_name)
{
    testing_support::job_options job;
    job.utf8 = true;
    pty_session tty(payroll_program(), testing_support::kitty_0_26_5, job);
    ASSERT_TRUE(tty.wait_for(code_prompt));
    tty.type("-1\r");
    ASSERT_TRUE(tty.wait_for_key_mode(true));
    ASSERT_TRUE(tty.wait_for("\x1b[>13u"));
    // 1, 7, Enter, J (Shift, then the key), o, a with a tilde, o, Enter.
    tty.type("\x1b[49u\x1b[55u\x1b[13u\x1b[57441u\x1b[106:74;2u\x1b[111u\x1b[227u\x1b[111u\x1b[13u");
    ASSERT_TRUE(tty.wait_for(testing_support::prompts::salary)) << testing::PrintToString(tty.screen());
    ASSERT_TRUE(tty.wait_reading_input());
    tty.type(employee_answers + "-1\r");
    ASSERT_TRUE(tty.wait_for(net_line));
    ASSERT_TRUE(tty.wait_for_key_mode(true));
    ASSERT_TRUE(tty.wait_for("\x1b[>13u"));
    tty.type("\x1b[13u");
    EXPECT_EQ(0, tty.wait_exit());
    EXPECT_EQ(1u, occurrences(tty.screen(), labels::name + "Jo\xc3\xa3o\r\n")) << testing::PrintToString(tty.screen());
    EXPECT_EQ(1u, occurrences(tty.screen(), testing_support::prompts::name + "Jo\xc3\xa3o\r\n"));
}

}  // namespace
