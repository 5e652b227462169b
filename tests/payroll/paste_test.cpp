// Pastes of answers across the key wait, at a pseudo-terminal: before the
// wait, while it waits and split across it, of sizes around the edges of
// what a terminal or a buffer holds, from terminals that answer the wait's
// queries in different ways, at once or late. Every paste must give the
// statements that typing the same answers one prompt at a time gives.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "support/pay_statement.h"
#include "support/programs.h"
#include "support/prompts.h"
#include "support/pty_session.h"
#include "support/text.h"

using testing_support::fake_terminal;
using testing_support::occurrences;
using testing_support::payroll_program;
using testing_support::pty_session;

namespace {

const std::string& first_code = testing_support::prompts::code;

std::string statement_of(const std::string& name)
{
    return testing_support::on_a_terminal(testing_support::statement_lines(testing_support::earning_2000(name)));
}

// Answers of exactly `size` bytes that enter employees and end the entry,
// as Enter sends them; their names in `names`.
std::string answers_of_size(std::size_t size, std::vector<std::string>& names)
{
    const std::string end = "-1\r";
    std::string answers;
    for (int k = 1;; k++) {
        // Names as long as they may be, so that 4 KB stays within the table.
        std::string name = "Empregado " + std::to_string(k) + " da Silva";
        name.resize(24, '.');
        std::string employee = std::to_string(k) + "\r" + name + "\r2000 0 0 0 0 0\r";
        if (answers.size() + employee.size() + end.size() > size)
            break;
        answers += employee;
        names.push_back(name);
    }
    // White space before a number is passed over, as typed.
    return answers + std::string(size - answers.size() - end.size(), ' ') + end;
}

enum class placement { before_the_wait, during_it, split_across_it };
const char* const placement_names[] = {"before_the_wait", "during_it", "split_across_it"};

struct terminal_case {
    const char* name;
    fake_terminal terminal;
};

using paste_case = std::tuple<std::size_t, placement, terminal_case, int>;

class paste : public ::testing::TestWithParam<paste_case> {};

TEST_P(paste, gives_the_statements_of_answers_typed_one_prompt_at_a_time)
{
    const auto& [size, where, terminal, delay_ms] = GetParam();
    std::vector<std::string> names;
    // The continue key, then the answers of the entry it opens.
    std::string pasted = "1" + (size == 0 ? std::string() : answers_of_size(size, names));

    pty_session tty(payroll_program(), testing_support::delayed(terminal.terminal, delay_ms));
    ASSERT_TRUE(tty.wait_for(first_code));
    switch (where) {
    case placement::before_the_wait:
        tty.type("-1\r" + pasted);
        break;
    case placement::during_it:
        tty.type("-1\r");
        ASSERT_TRUE(tty.wait_for_key_mode(true));
        tty.type(pasted);
        break;
    case placement::split_across_it: {
        std::size_t half = pasted.size() / 2 + 1;
        tty.type("-1\r" + pasted.substr(0, half));
        // A terminal that answers late keeps the wait open until it has, so
        // the rest comes during the wait; one that answers at once may let
        // the wait end before the rest, which then comes after it.
        if (delay_ms > 0) {
            ASSERT_TRUE(tty.wait_for_key_mode(true, 2000)) << "the paste was not split across the wait";
        }
        tty.type(pasted.substr(half));
        break;
    }
    }
    ASSERT_TRUE(tty.wait_for(first_code)) << "the continue key was lost";
    if (size == 0)
        tty.type("-1\r");
    else
        ASSERT_TRUE(tty.wait_for(statement_of(names.back()), 20000)) << testing::PrintToString(tty.screen());
    ASSERT_TRUE(tty.wait_for_key_mode(true));
    tty.type("\r");
    EXPECT_EQ(0, tty.wait_exit());

    std::string screen = tty.screen();
    std::size_t last = 0;
    for (const std::string& name : names) {
        EXPECT_EQ(1u, occurrences(screen, statement_of(name))) << name;
        std::size_t at = screen.find(statement_of(name));
        EXPECT_LT(last, at) << name << " out of order";
        last = at;
    }
    EXPECT_EQ(2u, occurrences(screen, first_code));
    EXPECT_EQ(0u, occurrences(screen, "invalido")) << testing::PrintToString(screen);
    EXPECT_EQ(0u, occurrences(screen, "descartado")) << testing::PrintToString(screen);
}

std::string case_name(const ::testing::TestParamInfo<paste_case>& info)
{
    const auto& [size, where, terminal, delay_ms] = info.param;
    return std::to_string(size) + "_bytes_" + placement_names[static_cast<int>(where)] + "_" + terminal.name +
           (delay_ms ? "_delayed_" + std::to_string(delay_ms) + "_ms" : "");
}

INSTANTIATE_TEST_SUITE_P(
    across_the_key_wait, paste,
    ::testing::Combine(::testing::Values(0, 255, 256, 257, 1024, 4096),
                       ::testing::Values(placement::before_the_wait, placement::during_it, placement::split_across_it),
                       ::testing::Values(terminal_case{"plain", testing_support::plain_terminal},
                                         terminal_case{"xterm", testing_support::xterm_379},
                                         terminal_case{"kitty", testing_support::kitty_0_26_5}),
                       ::testing::Values(0, 150)),
    case_name);

}  // namespace
