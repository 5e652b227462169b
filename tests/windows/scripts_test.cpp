// payroll.exe under wine, given the scripts the POSIX program is tested
// with: the same standard output, messages and exit status, byte for byte.
#include <string>

#include <gtest/gtest.h>

#include "payroll/script_cases.h"
#include "support/programs.h"
#include "support/run.h"
#include "support/worked_example.h"
#include "windows/wine.h"

using testing_support::outcome;
using testing_support::payroll_program;
using testing_support::run;

namespace {

// Runs each input through both programs and takes the POSIX result as the expected one, so no
// expected output is written out here.
class windows_program : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a missing program is
        // reported once and not as a failure of every script.
        ASSERT_EQ("", windows_tests::missing_for_wine());
        windows_tests::use_the_fixtures_wine();
    }

    // A read error is named as each system names it, after the same words.
    void expect_as_on_posix(const std::string& why, const std::string& input, const char* stdout_path = nullptr,
                            bool close_stdin = false)
    {
        SCOPED_TRACE(why);
        outcome posix = run(payroll_program(), input, stdout_path, close_stdin);
        outcome windows = run(std::vector<std::string>{"wine", PAYROLL_EXE}, input, stdout_path, close_stdin);
        // A run cut off by the time limit has nothing worth comparing. The assertion leaves only
        // this helper, so a caller's loop goes on to its next script.
        ASSERT_FALSE(windows.timed_out);
        EXPECT_EQ(posix.out, windows.out);
        const std::string read_error = "payroll: nao foi possivel ler a entrada: ";
        // With standard input closed, only the words before the system's own reason are compared,
        // each program against the same prefix. The exit status must still match.
        if (close_stdin) {
            EXPECT_EQ(read_error, posix.err.substr(0, read_error.size()));
            EXPECT_EQ(read_error, windows.err.substr(0, read_error.size()));
        } else
            EXPECT_EQ(posix.err, windows.err);
        EXPECT_EQ(posix.status, windows.status);
    }
};

TEST_F(windows_program, writes_what_the_posix_program_writes_for_every_script)
{
    for (const script_tests::script_case& c : script_tests::script_cases())
        expect_as_on_posix(c.why, c.input);
}

TEST_F(windows_program, takes_scripts_saved_with_crlf_line_ends)
{
    std::string script;
    for (const script_tests::script_case& c : script_tests::script_cases()) {
        std::string crlf;
        // Turns "1\n" into "1\r\n". Both programs get the changed script, so the POSIX one must
        // accept CR LF as well for its output to be a useful reference.
        for (char byte : c.input)
            crlf += byte == '\n' ? std::string("\r\n") : std::string(1, byte);
        expect_as_on_posix(std::string(c.why) + " with CR LF", crlf);
    }
}

TEST_F(windows_program, fills_the_table_and_fails_on_a_full_output_as_on_posix)
{
    std::string hundred;
    // For k = 1 this adds "1\nE1\n2000 0 0 0 0 0\n". The closing -1 is left off so that a further
    // employee can be put in before it.
    for (int k = 1; k <= 100; k++)
        hundred += std::to_string(k) + "\nE" + std::to_string(k) + "\n2000 0 0 0 0 0\n";
    expect_as_on_posix("a hundred employees", hundred + "-1\n");
    expect_as_on_posix("the hundred and first", hundred + "101\nE101\n2000 0 0 0 0 0\n-1\n");
    // On Linux every write to /dev/full fails for lack of space, which brings out the output error
    // without filling a disk.
    expect_as_on_posix("output that cannot be written", testing_support::worked_example::session(), "/dev/full");
    expect_as_on_posix("no standard input: a read error", "", nullptr, true);
}

}  // namespace
