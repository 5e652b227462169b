// The whole program run end to end: a script on standard input, or an
// operator at a pseudo-terminal.
#include <string>

#include <gtest/gtest.h>

#include "payroll/script_cases.h"
#include "support/programs.h"
#include "support/prompts.h"
#include "support/pty_session.h"
#include "support/run.h"
#include "support/worked_example.h"

using testing_support::outcome;
using testing_support::payroll_program;
using testing_support::run;
namespace prompts = testing_support::prompts;
namespace worked_example = testing_support::worked_example;

namespace {

using namespace script_tests;

class scripts : public ::testing::TestWithParam<script_case> {};

TEST_P(scripts, write_exactly_the_dialogue_and_statements)
{
    const script_case& c = GetParam();
    // The script is all the input there is, so a dialogue that asks for more than it holds meets
    // the end of input.
    outcome got = run(payroll_program(), c.input);
    ASSERT_FALSE(got.timed_out);
    // Compared whole, so a prompt too many, a missing line end or a changed order fails the case.
    EXPECT_EQ(c.out, got.out);
    EXPECT_EQ(c.status, got.status);
    if (c.err_mentions.empty())
        EXPECT_EQ("", got.err);
    else
        EXPECT_NE(std::string::npos, got.err.find(c.err_mentions)) << got.err;
}

// The description becomes the test's name unchanged, so the entries of script_cases must be unique
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(dialogue, scripts, ::testing::ValuesIn(script_cases()),
                         [](const auto& info) { return info.param.why; });

// Three lines for each employee, such as 1, E1 and "2000 0 0 0 0 0". There is no closing code, so
// the callers can add further employees before their own -1.
std::string hundred_employees()
{
    std::string script;
    for (int k = 1; k <= 100; k++)
        script += std::to_string(k) + "\nE" + std::to_string(k) + "\n2000 0 0 0 0 0\n";
    return script;
}

TEST(full_table, takes_exactly_a_hundred_employees)
{
    outcome got = run(payroll_program(), hundred_employees() + "-1\n");
    EXPECT_EQ(0, got.status);
    EXPECT_EQ("", got.err);
    EXPECT_NE(std::string::npos, got.out.find(salary_2000("E100")));
}

TEST(full_table, refuses_the_hundred_and_first_and_reports_the_rest)
{
    outcome got = run(payroll_program(), hundred_employees() + "101\nE101\n2000 0 0 0 0 0\n-1\n");
    // The refusal shows in the final status, though the dialogue goes on to its end and the
    // reports are still written.
    EXPECT_EQ(1, got.status);
    EXPECT_NE(std::string::npos, got.err.find("cheia")) << got.err;
    std::string statements;
    for (int k = 1; k <= 100; k++)
        statements += salary_2000("E" + std::to_string(k));
    // Guards the subtraction below: with shorter output the unsigned difference would wrap and
    // substr would throw.
    ASSERT_GE(got.out.size(), statements.size());
    // The prompts come first, so only the tail is compared. It must hold the hundred statements in
    // order of entry, with nothing after them.
    EXPECT_EQ(statements, got.out.substr(got.out.size() - statements.size()));
    EXPECT_EQ(std::string::npos, got.out.find("E101"));
}

TEST(faults, output_that_cannot_be_written_ends_with_status_2)
{
    outcome got = run(payroll_program(), worked_example::session(), "/dev/full");
    EXPECT_EQ(2, got.status);
    EXPECT_NE(std::string::npos, got.err.find("nao foi possivel escrever")) << got.err;
}

// At a terminal the operator types with echo, and Enter sends a carriage
// return that the terminal turns into a line end.
TEST(operator_at_a_terminal, name_waits_for_a_fresh_line_and_a_refused_answer_is_asked_again)
{
    testing_support::pty_session tty(payroll_program());
    ASSERT_TRUE(tty.wait_for(prompts::code));
    tty.type(worked_example::code + "\r");
    ASSERT_TRUE(tty.wait_for(prompts::name));
    // The name must not be taken from what is left of the code's line, so the program has to be
    // waiting for new input here.
    EXPECT_TRUE(tty.wait_reading_input()) << "the name prompt did not wait: " << tty.screen();
    // 34 bytes, over the limit of 24.
    tty.type("Joao Maria da Silva Pereira Santos\r");
    ASSERT_TRUE(tty.wait_for("Nome longo demais: digite no maximo 24 bytes (uma letra acentuada ocupa dois)."));
    ASSERT_TRUE(tty.wait_for(prompts::name)) << "the name was not asked again";
    ASSERT_TRUE(tty.wait_reading_input());
    tty.type(worked_example::name + "\r");
    ASSERT_TRUE(tty.wait_for(prompts::salary));
    // The salary is accepted, abc is refused, and the 5 behind it must be dropped with the rest of
    // the line. If it were kept, it would be taken as the daytime hours.
    tty.type(worked_example::salary + " abc 5\r");
    ASSERT_TRUE(tty.wait_for("Valor invalido: digite um numero."));
    ASSERT_TRUE(tty.wait_for(prompts::daytime_hours)) << "the refused prompt was not asked again";
    ASSERT_TRUE(tty.wait_reading_input());
    // Relies on figures beginning with the salary and a single separator; what remains starts at
    // the daytime hours.
    tty.type(worked_example::figures.substr(worked_example::salary.size() + 1) + "\r");  // after the salary
    ASSERT_TRUE(tty.wait_for(prompts::or_exit));
    tty.type(worked_example::end + "\r");
    // The net amount comes out right only if the refused answers left no trace in the record.
    ASSERT_TRUE(tty.wait_for(worked_example::net_line));
    tty.type("\r");
    EXPECT_EQ(0, tty.wait_exit());
}

TEST(operator_at_a_terminal, end_of_input_key_ends_the_dialogue)
{
    testing_support::pty_session tty(payroll_program());
    ASSERT_TRUE(tty.wait_for(prompts::code));
    tty.type("1\r");
    ASSERT_TRUE(tty.wait_for(prompts::name));
    // Ctrl+D on an empty line is the terminal's end of input. It comes after the salary, so the
    // record is incomplete and has to be discarded.
    tty.type("Ana\r2000\r\x04");
    ASSERT_TRUE(tty.wait_for("descartado"));
    // The end of input closes the entry but not the terminal, so the key wait still takes place.
    ASSERT_TRUE(tty.wait_for_key_mode(true));
    tty.type("\r");
    // Status 1 although the program ran to its normal end, because an employee was dropped.
    EXPECT_EQ(1, tty.wait_exit());
}

}  // namespace
