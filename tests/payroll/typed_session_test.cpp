// Sessions typed at a pseudo-terminal the way an operator types them: bad
// answers first on a line, in the middle of one and with lines typed ahead,
// answers glued to numbers, the end-of-input key, and a paste that overflows
// the table. Every refused answer is explained once and asked again, and
// nothing typed for a later prompt lands in the wrong one.
#include <string>
#include <tuple>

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

namespace prompts = testing_support::prompts;
const std::string& first_code = prompts::code;
const std::string& next_code = prompts::or_exit;
const std::string not_a_number = "Valor invalido: digite um numero.";
const std::string decimal_comma = "Valor invalido: use ponto decimal, sem separador de milhar (1500.50, nao 1.500,50).";
const std::string not_whole = "Valor invalido: digite um numero inteiro, sem casas decimais.";
const std::string leading_zero = "Valor invalido: zero a esquerda indica octal (digitos 0 a 7); digite sem o zero.";

// Ana's statement with a salary of 2000 and every other answer 0, as the
// terminal shows it (each line end as CR LF).
const std::string ana_statement =
    testing_support::on_a_terminal(testing_support::statement_lines(testing_support::earning_2000("Ana")));
const std::string ana_net = testing_support::statement_labels::net + "1580\r\n";

// A prompt the bad answer is typed at: what is typed to reach it (up to, not
// including, the Enter that ends its line), the prompt itself, and the rest
// of Ana's answers from there on.
struct prompt_case {
    const char* name;
    std::string before;
    std::string prompt;
    std::string after;
};

const prompt_case code_prompt{"code", "1\rAna\r2000 0 0 0 0 0", next_code, "-1\r"};
const prompt_case decimal_prompt{"decimal", "1\rAna\r2000 0 0 0 0", prompts::vouchers, "0\r-1\r"};
const prompt_case whole_prompt{"whole", "1\rAna\r2000", prompts::daytime_hours, "0 0 0 0 0\r-1\r"};

enum class where { first_on_its_line, mid_line, lines_typed_ahead };

struct bad_answer {
    const char* name;
    std::string bytes;
    std::string advice;
};

void PrintTo(const bad_answer& b, std::ostream* os)
{
    *os << b.name;
}

void PrintTo(const prompt_case& p, std::ostream* os)
{
    *os << p.name << " prompt";
}

const char* const place_names[] = {"first_on_its_line", "mid_line", "lines_typed_ahead"};

void PrintTo(where place, std::ostream* os)
{
    *os << place_names[static_cast<int>(place)];
}

// Reaches the prompt with the bad answer typed as `place` says, and checks
// that it is refused with `advice`, once, and that the prompt then waits.
void refuse_at(pty_session& tty, const prompt_case& p, const std::string& bad, where place, const std::string& advice)
{
    ASSERT_TRUE(tty.wait_for(first_code));
    switch (place) {
    case where::first_on_its_line:
        tty.type(p.before + "\r");
        ASSERT_TRUE(tty.wait_for(p.prompt)) << tty.screen();
        tty.type(bad + "\r");
        break;
    case where::mid_line:
        // Behind the answer of the prompt before, and followed by another.
        tty.type(p.before + " " + bad + " 9\r");
        break;
    case where::lines_typed_ahead:
        // Lines typed for later prompts, all in one go: they must go with
        // the refused answer instead of answering the prompt asked again.
        tty.type(p.before + "\r" + bad + "\r7\r3\r");
        break;
    }
    ASSERT_TRUE(tty.wait_for(advice)) << tty.screen();
    ASSERT_TRUE(tty.wait_for(p.prompt)) << "not asked again: " << tty.screen();
    ASSERT_TRUE(tty.wait_reading_input()) << "the prompt asked again did not wait: " << tty.screen();
}

// Ends the session with Ana's remaining answers and Enter at the key wait.
void finish(pty_session& tty, const prompt_case& p)
{
    tty.type(p.after);
    ASSERT_TRUE(tty.wait_for(ana_net)) << tty.screen();
    ASSERT_TRUE(tty.wait_for_key_mode(true));
    tty.type("\r");
    EXPECT_EQ(0, tty.wait_exit());
    EXPECT_EQ(1u, occurrences(tty.screen(), ana_statement)) << tty.screen();
}

class refused_once : public ::testing::TestWithParam<std::tuple<bad_answer, prompt_case, where>> {};

TEST_P(refused_once, and_the_prompt_asked_again_takes_the_next_answer)
{
    const auto& [bad, prompt, place] = GetParam();
    pty_session tty(payroll_program());
    ASSERT_NO_FATAL_FAILURE(refuse_at(tty, prompt, bad.bytes, place, bad.advice));
    ASSERT_NO_FATAL_FAILURE(finish(tty, prompt));
    EXPECT_EQ(1u, occurrences(tty.screen(), bad.advice)) << tty.screen();
}

// Answers no prompt of numbers takes, whatever byte they start with.
const bad_answer everywhere_bad[] = {
    {"letters", "abc", not_a_number},
    {"one_letter", "x", not_a_number},
    {"dollar_sign", "$100", not_a_number},
    {"letter_after_digits", "7x", not_a_number},
    {"arrow_key", "\x1b[A", not_a_number},
    {"function_key", "\x1bOP", not_a_number},
    {"accented_letter", "\xc3\xa9", not_a_number},
    {"nul_byte", std::string(1, '\0'), not_a_number},
    {"leading_comma", ",50", decimal_comma},
    {"decimal_comma", "1500,50", decimal_comma},
    {"thousands_separator", "1.500,50", decimal_comma},
};

std::string case_name(const ::testing::TestParamInfo<refused_once::ParamType>& info)
{
    const auto& [bad, prompt, place] = info.param;
    return std::string(bad.name) + "_at_" + prompt.name + "_" + place_names[static_cast<int>(place)];
}

INSTANTIATE_TEST_SUITE_P(typed, refused_once,
                         ::testing::Combine(::testing::ValuesIn(everywhere_bad),
                                            ::testing::Values(code_prompt, decimal_prompt, whole_prompt),
                                            ::testing::Values(where::first_on_its_line, where::mid_line,
                                                              where::lines_typed_ahead)),
                         case_name);

// Answers that only a prompt for a whole number refuses.
INSTANTIATE_TEST_SUITE_P(
    whole_numbers, refused_once,
    ::testing::Combine(::testing::Values(bad_answer{"fraction", "2.5", not_whole}, bad_answer{"exponent", "1e3", not_whole},
                                         bad_answer{"fraction_without_integer", ".5", not_a_number},
                                         bad_answer{"leading_zero_and_9", "09", leading_zero}),
                       ::testing::Values(code_prompt, whole_prompt),
                       ::testing::Values(where::first_on_its_line, where::lines_typed_ahead)),
    case_name);

// The end-of-input key ends the entry in progress, not the terminal: a
// continue key then opens an entry that reads the terminal again.
struct end_key_case {
    const char* name;
    std::string before;  // typed before the key, each line with its Enter
    std::string prompt;
    bool drops_an_employee;
};

void PrintTo(const end_key_case& c, std::ostream* os)
{
    *os << c.name;
}

class end_of_input_key : public ::testing::TestWithParam<end_key_case> {};

TEST_P(end_of_input_key, ends_the_entry_and_a_continue_key_opens_another)
{
    const end_key_case& c = GetParam();
    pty_session tty(payroll_program());
    ASSERT_TRUE(tty.wait_for(first_code));
    if (!c.before.empty()) {
        tty.type(c.before);
        ASSERT_TRUE(tty.wait_for(c.prompt)) << tty.screen();
    }
    tty.type("\x04");
    if (c.drops_an_employee) {
        ASSERT_TRUE(tty.wait_for("funcionario incompleto descartado")) << tty.screen();
    }
    ASSERT_TRUE(tty.wait_for_key_mode(true)) << tty.screen();
    tty.type("1");
    ASSERT_TRUE(tty.wait_for(first_code)) << tty.screen();
    tty.type("1\rAna\r2000 0 0 0 0 0\r-1\r");
    ASSERT_TRUE(tty.wait_for(ana_net)) << tty.screen();
    ASSERT_TRUE(tty.wait_for_key_mode(true));
    tty.type("\r");
    EXPECT_EQ(c.drops_an_employee ? 1 : 0, tty.wait_exit());
    EXPECT_EQ(1u, occurrences(tty.screen(), ana_statement)) << tty.screen();
}

INSTANTIATE_TEST_SUITE_P(
    prompts, end_of_input_key,
    ::testing::Values(end_key_case{"first_code", "", first_code, false},
                      end_key_case{"repeat_code", "1\rBia\r1000 0 0 0 0 0\r", next_code, false},
                      end_key_case{"name", "1\r", prompts::name, true},
                      end_key_case{"decimal", "1\rBia\r", prompts::salary, true},
                      end_key_case{"whole", "1\rBia\r1000\r", prompts::daytime_hours, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Over a slow link a paste arrives in bursts; the refusal of an answer in
// the first must throw away the bursts still to come, and then take what
// the operator types.
TEST(typed_session, the_rest_of_a_paste_arriving_after_a_refusal_is_thrown_away)
{
    pty_session tty(payroll_program(), testing_support::delayed(testing_support::plain_terminal, 100));
    ASSERT_TRUE(tty.wait_for(first_code));
    tty.type("1\rAna\r2000 x 0 0 0 0\r");  // refused at the daytime hours
    tty.type_after(150, "0 0 0 0 0\r2\rZed\r");
    tty.type_after(300, "3000 0 0 0 0 0\r-1\r");
    ASSERT_TRUE(tty.wait_for(not_a_number)) << tty.screen();
    ASSERT_TRUE(tty.wait_reading_input(10000)) << tty.screen();
    tty.type("0 0 0 0 0\r-1\r");
    ASSERT_TRUE(tty.wait_for(ana_net)) << tty.screen();
    ASSERT_TRUE(tty.wait_for_key_mode(true));
    tty.type("\r");
    EXPECT_EQ(0, tty.wait_exit());
    EXPECT_EQ(1u, occurrences(tty.screen(), ana_statement)) << tty.screen();
    EXPECT_EQ(0u, occurrences(tty.screen(), testing_support::statement_labels::name + "Zed")) << tty.screen();
    EXPECT_EQ(1u, occurrences(tty.screen(), not_a_number)) << tty.screen();
}

TEST(typed_session, a_paste_past_the_full_table_is_thrown_away_and_the_key_waits)
{
    std::string paste;
    for (int k = 1; k <= 101; k++)
        paste += std::to_string(k) + "\rE" + std::to_string(k) + "\r2000 0 0 0 0 0\r";
    paste += "-1\r";
    pty_session tty(payroll_program());
    ASSERT_TRUE(tty.wait_for(first_code));
    tty.type(paste);
    ASSERT_TRUE(tty.wait_for("a tabela esta cheia", 20000)) << tty.screen();
    ASSERT_TRUE(tty.wait_for(testing_support::statement_labels::name + "E100\r\n", 20000));
    ASSERT_TRUE(tty.wait_for_key_mode(true));
    // Nothing of the paste decides: the program still waits for a key.
    EXPECT_EQ(-1, tty.wait_exit(300)) << "ended without a key";
    EXPECT_TRUE(tty.wait_for_key_mode(true, 10));
    tty.type("\r");
    EXPECT_EQ(1, tty.wait_exit());
    EXPECT_EQ(0u, occurrences(tty.screen(), "\t\tE101"));
    EXPECT_EQ(1u, occurrences(tty.screen(), first_code)) << "an entry began by itself";
    EXPECT_EQ(0u, occurrences(tty.screen(), not_a_number));
}

// A terminal that a program before left non-blocking: each prompt waits for
// what the operator types, a refusal throws away what was typed ahead as
// anywhere, and with the terminal's output paused (Ctrl+S) the statements
// wait until it is resumed, nothing lost.
TEST(typed_session, a_terminal_left_non_blocking_waits_for_the_operator_and_the_screen)
{
    testing_support::job_options left_non_blocking;
    left_non_blocking.nonblocking = true;
    pty_session tty(payroll_program(), testing_support::plain_terminal, left_non_blocking);
    ASSERT_TRUE(tty.wait_for(first_code));
    ASSERT_TRUE(tty.wait_reading_input()) << tty.screen();
    tty.type("1\r");
    ASSERT_TRUE(tty.wait_for(prompts::name));
    ASSERT_TRUE(tty.wait_reading_input()) << tty.screen();
    tty.type("Ana\r2000 x 0\r");
    ASSERT_TRUE(tty.wait_for(not_a_number)) << tty.screen();
    ASSERT_TRUE(tty.wait_reading_input(10000)) << tty.screen();
    tty.type("0 0 0 0 0\r");
    ASSERT_TRUE(tty.wait_for(next_code)) << tty.screen();
    ASSERT_TRUE(tty.wait_reading_input()) << tty.screen();
    tty.pause_output();
    tty.type("-1\r");
    EXPECT_TRUE(tty.quiet_for(300)) << "shown while paused: " << tty.screen();
    tty.resume_output();
    ASSERT_TRUE(tty.wait_for(ana_statement)) << tty.screen();
    ASSERT_TRUE(tty.wait_for_key_mode(true));
    tty.type("\r");
    EXPECT_EQ(0, tty.wait_exit());
    EXPECT_EQ(1u, occurrences(tty.screen(), not_a_number)) << tty.screen();
}

}  // namespace
