// The key wait's terminal mode as a shell with job control and an operator
// at it expect: a background job leaves the terminal alone until it is
// brought to the foreground, a stop puts the mode back and a continue in
// the background stops again, and a signal the program was started
// ignoring stays ignored.
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/polling.h"
#include "support/programs.h"
#include "support/prompts.h"
#include "support/pty_session.h"
#include "support/scratch_directory.h"

using testing_support::job_options;
using testing_support::payroll_program;
using testing_support::pty_session;
using testing_support::same_mode;

namespace {

const std::string& code_prompt = testing_support::prompts::code;

// At a code prompt: ends the entry and waits for the key wait after it.
void end_the_entry(pty_session& tty)
{
    ASSERT_TRUE(tty.wait_for(code_prompt));
    tty.type("-1\r");
    ASSERT_TRUE(tty.wait_for_key_mode(true));
}

// payroll < script > /dev/null &, started ignoring `ignored`.
job_options in_the_background(const char* script, std::vector<int> ignored = {})
{
    job_options job;
    job.background = true;
    job.script = script;
    job.ignored = std::move(ignored);
    return job;
}

// payroll < employees.txt > out.txt &, then fg.
TEST(key_terminal, a_background_job_changes_nothing_on_the_terminal_until_brought_to_the_foreground)
{
    pty_session tty(payroll_program(), testing_support::kitty_0_26_5,
                    in_the_background("7\nAna\n2000 0 0 0 0 0\n-1\n"));
    // Stopped as job control stops a background job at the terminal.
    ASSERT_TRUE(tty.wait_stopped());
    EXPECT_TRUE(tty.quiet_for(100));
    EXPECT_EQ("", tty.screen()) << "written from the background";
    EXPECT_TRUE(same_mode(tty.initial_mode(), tty.mode()));

    tty.foreground();
    ASSERT_TRUE(tty.wait_for_key_mode(true));
    ASSERT_TRUE(tty.wait_for("\x1b[>13u")) << "the key reports switched on";
    tty.type("\x1b[13u");  // Enter
    EXPECT_EQ(0, tty.wait_exit());
    EXPECT_TRUE(same_mode(tty.initial_mode(), tty.mode()));
}

// kill %1 on a job stopped in the background: SIGTERM, then SIGCONT.
TEST(key_terminal, a_background_job_waiting_for_the_foreground_can_be_ended)
{
    pty_session tty(payroll_program(), testing_support::kitty_0_26_5, in_the_background("-1\n"));
    ASSERT_TRUE(tty.wait_stopped());
    tty.signal(SIGTERM);
    tty.background();
    EXPECT_EQ(128 + SIGTERM, tty.wait_exit());
    EXPECT_EQ("", tty.screen()) << "written from the background";
    EXPECT_TRUE(same_mode(tty.initial_mode(), tty.mode()));
}

// A background job that job control cannot stop (SIGTTOU ignored) may not
// take the terminal: the wait ends at once, as without a terminal.
TEST(key_terminal, a_background_job_that_cannot_be_stopped_leaves_the_terminal_alone)
{
    pty_session tty(payroll_program(), testing_support::kitty_0_26_5, in_the_background("-1\n", {SIGTTOU}));
    EXPECT_EQ(0, tty.wait_exit());
    EXPECT_EQ("", tty.screen()) << "written from the background";
    EXPECT_TRUE(same_mode(tty.initial_mode(), tty.mode()));
}

// A background job whose shell is gone is orphaned: job control has no one
// to bring it back, and the kernel refuses its change of the terminal at
// once (EIO) instead of stopping it. The wait then leaves the terminal
// alone and ends as without one, quietly.
TEST(key_terminal, an_orphaned_background_job_leaves_the_terminal_alone)
{
    testing_support::scratch_directory directory("orphaned");
    const std::string script = directory / "script";
    ASSERT_EQ(0, ::mkfifo(script.c_str(), 0600));
    // sh with job control runs a subshell as a job of its own, which starts
    // the program in its group and ends at once: the group is left with no
    // parent in the session. sh itself stays, the terminal's foreground job
    // again, until the program has ended (its session kept, and with it
    // the terminal).
    const std::string job = "set -m; ( (" + payroll_program() + " < " + script + " > " + (directory / "out") +
                            " 2> " + (directory / "err") + "; echo $? > " + (directory / "status") +
                            ") & ); echo > " + (directory / "orphaned") + "; while [ ! -s " +
                            (directory / "status") + " ]; do sleep 0.01; done";
    pty_session tty({"sh", "-c", job}, testing_support::kitty_0_26_5, {});
    ASSERT_TRUE(testing_support::poll_until(
        [&] { return !testing_support::file_text(directory / "orphaned").empty(); }, 10000));
    // Only now can the program start, its script opened (once the shell
    // is there to read it), whatever the test comes to.
    int given = -1;
    ASSERT_TRUE(testing_support::poll_until(
        [&] { return (given = ::open(script.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; }, 10000));
    ASSERT_EQ(3, ::write(given, "-1\n", 3));
    ::close(given);
    ASSERT_TRUE(testing_support::poll_until(
        [&] { return testing_support::file_text(directory / "status").ends_with("\n"); }, 10000));
    EXPECT_EQ("0\n", testing_support::file_text(directory / "status"));
    EXPECT_EQ("", testing_support::file_text(directory / "err"));
    EXPECT_EQ(testing_support::prompts::first_code, testing_support::file_text(directory / "out"));
    EXPECT_EQ(0, tty.wait_exit());
    EXPECT_EQ("", tty.screen()) << "written from the orphaned job";
    EXPECT_TRUE(same_mode(tty.initial_mode(), tty.mode()));
}

// kill -TSTP, bg, fg.
TEST(key_terminal, a_job_stopped_in_the_wait_and_continued_in_the_background_stops_again_untouched)
{
    pty_session tty(payroll_program(), testing_support::kitty_0_26_5);
    ASSERT_NO_FATAL_FAILURE(end_the_entry(tty));
    ASSERT_TRUE(tty.wait_for("\x1b[>13u"));
    tty.signal(SIGTSTP);
    ASSERT_TRUE(tty.wait_stopped());
    ASSERT_TRUE(tty.wait_for("\x1b[<u")) << "the key reports switched off";
    EXPECT_TRUE(same_mode(tty.initial_mode(), tty.mode()));
    EXPECT_TRUE(tty.quiet_for(50));
    std::size_t shown = tty.screen().size();

    tty.background();
    ASSERT_TRUE(tty.wait_stopped());
    EXPECT_FALSE(tty.in_the_foreground());
    EXPECT_TRUE(tty.quiet_for(100));
    EXPECT_EQ(shown, tty.screen().size()) << "written from the background: " << tty.screen().substr(shown);
    EXPECT_TRUE(same_mode(tty.initial_mode(), tty.mode()));

    tty.foreground();
    ASSERT_TRUE(tty.wait_for_key_mode(true));
    ASSERT_TRUE(tty.wait_for("\x1b[>13u"));
    tty.type("\x1b[49u");  // 1
    ASSERT_NO_FATAL_FAILURE(end_the_entry(tty));
    tty.type("\x1b[13u");
    EXPECT_EQ(0, tty.wait_exit());
    EXPECT_TRUE(same_mode(tty.initial_mode(), tty.mode()));
}

struct ignored_case {
    const char* name;
    int number;
};

class started_ignoring : public ::testing::TestWithParam<ignored_case> {};

// nohup payroll, or payroll & from a shell without job control.
TEST_P(started_ignoring, a_signal_stays_ignored_in_the_wait)
{
    job_options job;
    job.ignored = {GetParam().number};
    pty_session tty(payroll_program(), testing_support::plain_terminal, job);
    ASSERT_NO_FATAL_FAILURE(end_the_entry(tty));
    tty.signal(GetParam().number);
    tty.type("1");
    ASSERT_NO_FATAL_FAILURE(end_the_entry(tty)) << "ended or stopped by the signal";
    tty.type("\r");
    EXPECT_EQ(0, tty.wait_exit());
    EXPECT_TRUE(same_mode(tty.initial_mode(), tty.mode()));
}

INSTANTIATE_TEST_SUITE_P(signals, started_ignoring,
                         ::testing::Values(ignored_case{"int", SIGINT}, ignored_case{"quit", SIGQUIT},
                                           ignored_case{"hup", SIGHUP}, ignored_case{"term", SIGTERM},
                                           ignored_case{"tstp", SIGTSTP}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
