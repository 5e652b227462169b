// Keys typed in one burst with the continue key, at a pseudo-terminal: what
// the key wait hands on must give the records, and the end, that the same
// keys typed at the prompt the key opens give, whatever the terminal's
// line mode makes of them (its editing characters, end of file, signals)
// and when an answer among them is refused.
#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "support/pay_statement.h"
#include "support/programs.h"
#include "support/prompts.h"
#include "support/pty_session.h"
#include "support/text.h"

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

}  // namespace
