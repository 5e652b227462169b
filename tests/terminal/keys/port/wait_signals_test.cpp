// Every signal that ends the process, sent during the key wait at a
// pseudo-terminal that answers as kitty does: the program dies by it, as it
// would have without the wait, and leaves the terminal as it found it, the
// whole mode back and the key reports switched off. The same for the
// program's own faults, sent with kill, and for a stack that overflows
// while the terminal is in the key mode. A signal the program ignores
// stays ignored.
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/programs.h"
#include "support/prompts.h"
#include "support/pty_session.h"
#include "support/text.h"

using testing_support::pty_session;

namespace {

// No core files from the faults the tests make.
void without_core_dumps()
{
    rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
}

// Under AddressSanitizer its own handler reports a fault the program's
// handler passed on, and ends the process with its exit status instead.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

constexpr char reports_on[] = "\x1b[>13u";
constexpr char reports_off[] = "\x1b[<u";

std::vector<int> ending_signals()
{
    std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE,
                                SIGPROF, SIGVTALRM, SIGXCPU, SIGTRAP, SIGSYS, SIGIO,   SIGPWR,  SIGSTKFLT};
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; signal++)
        signals.push_back(signal);
    return signals;
}

const int fault_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// At the key wait after an entry ended at once, with the key reports on.
void reach_the_key_wait(pty_session& tty)
{
    ASSERT_TRUE(tty.wait_for(testing_support::prompts::code));
    tty.type("-1\r");
    ASSERT_TRUE(tty.wait_for_key_mode(true));
    ASSERT_TRUE(tty.wait_for(reports_on));
}

TEST(wait_signals, each_that_ends_the_process_ends_it_with_the_terminal_as_found)
{
    without_core_dumps();
    std::vector<int> signals = ending_signals();
    signals.insert(signals.end(), std::begin(fault_signals), std::end(fault_signals));
    for (int signal : signals) {
        SCOPED_TRACE(std::string("signal ") + std::to_string(signal) + " (" + ::strsignal(signal) + ")");
        pty_session tty(testing_support::payroll_program(), testing_support::kitty_0_26_5);
        ASSERT_NO_FATAL_FAILURE(reach_the_key_wait(tty));
        tty.signal(signal);
        int status = tty.wait_exit();
        bool a_fault = signal != SIGABRT && std::find(std::begin(fault_signals), std::end(fault_signals), signal) !=
                                                std::end(fault_signals);
        if (!(sanitized && a_fault)) {
            EXPECT_EQ(128 + signal, status);
        } else {
            EXPECT_TRUE(status == 128 + signal || status == 1) << status;
        }
        EXPECT_TRUE(testing_support::same_mode(tty.initial_mode(), tty.mode()));
        std::string screen = tty.screen();
        EXPECT_NE(std::string::npos, screen.find(reports_off, screen.rfind(reports_on))) << "the reports left on";
    }
}

// SIGXFSZ is ignored by the program itself, so that a write past the file
// size limit is told: the wait leaves it ignored, and the key still decides.
TEST(wait_signals, one_the_program_ignores_stays_ignored)
{
    pty_session tty(testing_support::payroll_program(), testing_support::kitty_0_26_5);
    ASSERT_NO_FATAL_FAILURE(reach_the_key_wait(tty));
    tty.signal(SIGXFSZ);
    tty.type("\x1b[13u");
    EXPECT_EQ(0, tty.wait_exit());
    EXPECT_TRUE(testing_support::same_mode(tty.initial_mode(), tty.mode()));
}

// The program's own faults, made by its instructions, while it holds the
// terminal in the key mode: the handler gives the terminal back and lets the
// fault come again, to end the process by it. A stack that overflows leaves
// the handler no room but a stack of its own.
TEST(wait_signals, a_fault_of_the_programs_own_in_the_key_mode_gives_the_terminal_back)
{
    without_core_dumps();
    struct {
        const char* fault;
        int signal;
    } faults[] = {
        {"overflow", SIGSEGV},
        {"segv", SIGSEGV},
        {"bus", SIGBUS},
        // An illegal instruction, and a division by zero that traps, as the
        // x86's do.
#if defined(__x86_64__) || defined(__i386__)
        {"ill", SIGILL},
        {"fpe", SIGFPE},
#endif
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.fault);
        pty_session tty(std::vector<std::string>{FAULT_IN_KEY_MODE_PROGRAM, f.fault}, testing_support::plain_terminal,
                        testing_support::job_options{});
        ASSERT_TRUE(tty.wait_for("in the key mode"));
        int status = tty.wait_exit(20000);
        if (sanitized) {
            EXPECT_TRUE(status == 128 + f.signal || status == 1) << status;
        } else {
            EXPECT_EQ(128 + f.signal, status);
        }
        EXPECT_TRUE(testing_support::same_mode(tty.initial_mode(), tty.mode()));
    }
}

}  // namespace
