// The programs' command line: --help and --version answered, anything else
// refused before a single prompt is written.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/programs.h"
#include "support/run.h"
#include "support/worked_example.h"

using testing_support::keycodes_program;
using testing_support::outcome;
using testing_support::payroll_program;
using testing_support::run;

namespace {

struct command_case {
    // Serves as the test's name too, so it must be unique and hold only letters, digits and
    // underscores.
    const char* why;
    // The program's path comes first, then its arguments.
    std::vector<std::string> argv;
    int status;
    std::string out_holds;  // empty: nothing on standard output
    std::string err_holds;  // empty: nothing on standard error
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the bytes of
// the struct.
void PrintTo(const command_case& c, std::ostream* os)
{
    *os << c.why;
}

class command_line : public ::testing::TestWithParam<command_case> {};

TEST_P(command_line, is_answered_or_refused)
{
    const command_case& c = GetParam();
    // A script that would give a statement, were the dialogue to start.
    outcome got = run(c.argv, testing_support::worked_example::session());
    // Checked first, because the status and output of a run that was cut off say nothing about the
    // command line.
    ASSERT_FALSE(got.timed_out);
    EXPECT_EQ(c.status, got.status);
    // An empty expectation demands an empty stream, while any other text need only occur somewhere
    // in it. A refusal therefore fails if even one prompt reaches standard output.
    if (c.out_holds.empty())
        EXPECT_EQ("", got.out);
    else
        EXPECT_NE(std::string::npos, got.out.find(c.out_holds)) << got.out;
    if (c.err_holds.empty())
        EXPECT_EQ("", got.err);
    else
        EXPECT_NE(std::string::npos, got.err.find(c.err_holds)) << got.err;
}

// Shared by the payroll refusals: a file name, an unknown option and a surplus argument after
// --help all get the same text.
const std::string refusal = "payroll: nao aceita argumentos. Para ler as respostas de um arquivo: payroll < arquivo.";

// PAYROLL_VERSION has to be a string literal, as it is joined to its neighbours at compile time.
// The line end after it makes sure that nothing follows the version.
INSTANTIATE_TEST_SUITE_P(
    programs, command_line,
    ::testing::Values(
        command_case{"payroll_help", {payroll_program(), "--help"}, 0, "(payroll < arquivo). As regras estao no manual: man payroll.\n", ""},
        command_case{"payroll_version", {payroll_program(), "--version"}, 0, "payroll " PAYROLL_VERSION "\n", ""},
        command_case{"payroll_with_a_file", {payroll_program(), "employees.txt"}, 2, "", refusal},
        command_case{"payroll_with_an_unknown_option", {payroll_program(), "-x"}, 2, "", refusal},
        command_case{"payroll_with_help_and_more", {payroll_program(), "--help", "x"}, 2, "", refusal},
        command_case{"keycodes_help", {keycodes_program(), "--help"}, 0, "Uso: keycodes\n", ""},
        command_case{"keycodes_version", {keycodes_program(), "--version"}, 0, "keycodes " PAYROLL_VERSION "\n", ""},
        command_case{"keycodes_with_an_argument", {keycodes_program(), "x"}, 2, "", "keycodes: nao aceita argumentos; le as teclas do terminal."}),
    [](const auto& info) { return std::string(info.param.why); });

// Each program tells its own failures under its own name.
TEST(output_that_fails, is_told_under_the_programs_own_name)
{
    for (const auto& [program, name] : {std::pair{payroll_program(), "payroll"}, std::pair{keycodes_program(), "keycodes"}}) {
        // /dev/full can be opened, but each write to it fails with "No space left on device",
        // which gives a write error on demand.
        outcome got = run(program, "", "/dev/full");
        ASSERT_FALSE(got.timed_out);
        EXPECT_EQ(2, got.status) << name;
        // The whole of standard error is compared, so nothing else may be reported. For keycodes,
        // which has no terminal here either, the failed output is what gets told, with status 2
        // and not 1.
        EXPECT_EQ(std::string(name) + ": nao foi possivel escrever a saida: No space left on device\n", got.err);
    }
}

}  // namespace
