// Both programs under every limit of their address space (ulimit -v)
// around the least they need: each ends with status 0 and its usual
// output, with status 5 and the message for memory run out, or with the
// loader's own failure before main (status 127, and nothing written of the
// program's own), never by a signal; nothing of the programs' own
// allocates before main, and memory that runs out later needs none to be
// told.
#include <string>

#include <gtest/gtest.h>

#include "support/pay_statement.h"
#include "support/polling.h"
#include "support/processes.h"
#include "support/programs.h"
#include "support/pty_session.h"
#include "support/run.h"
#include "support/worked_example.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// How a run under a limit ended.
struct ended {
    int status;  // or 128 + the signal
    std::string err;
    bool whole;    // its usual output
    bool started;  // something of the program's own was written: main ran
};

// A shell sets the limit, in KiB, and becomes the program.
std::vector<std::string> under_a_limit(long kib, const std::string& program)
{
    return {"sh", "-c", "ulimit -v " + std::to_string(kib) + "; exec \"$0\"", program};
}

// A message of the program's own: its name, then what it could not do (the
// loader's messages begin with the program's path too, then its own words).
bool tells_of_its_own(const std::string& said, const std::string& program)
{
    return said.find(program + ": nao ") != std::string::npos;
}

ended payroll_under(long kib)
{
    testing_support::outcome got =
        testing_support::run(under_a_limit(kib, testing_support::payroll_program()), testing_support::worked_example::session());
    return {got.signal ? 128 + got.signal : got.status, got.err,
            testing_support::statements_in(got.out) == testing_support::worked_example::statement,
            !got.out.empty() || tells_of_its_own(got.err, "payroll")};
}

// keycodes at a terminal: Ctrl+C twice once it waits for its first key, in
// the key mode, after its header.
ended keycodes_under(long kib)
{
    testing_support::pty_session tty(under_a_limit(kib, testing_support::keycodes_program()),
                                     testing_support::plain_terminal, {});
    auto waits_for_a_key = [&] {
        return tty.screen().find("termina.\r\n") != std::string::npos && tty.waits_for_a_key();
    };
    bool waits = testing_support::poll_until(
        [&] { return waits_for_a_key() || testing_support::has_ended(tty.job()); }, 20000, 1);
    if (waits && !testing_support::has_ended(tty.job()))
        tty.type("\x03\x03");
    int status = tty.wait_exit(20000);
    std::string screen = tty.screen();
    return {status, screen, screen.find("3\r\n3\r\n") != std::string::npos,
            screen.find("termina.\r\n") != std::string::npos || tells_of_its_own(screen, "keycodes")};
}

// The least limit, in steps of 4 KiB, under which the run is whole.
long least_limit(ended (*run_under)(long))
{
    long failing = 1024, whole = 1L << 21;
    if (run_under(whole).status != 0)
        return -1;
    while (whole - failing > 4) {
        long middle = (failing + whole) / 2 / 4 * 4;
        (run_under(middle).status == 0 ? whole : failing) = middle;
    }
    return whole;
}

void sweep(ended (*run_under)(long), const char* message)
{
    if (sanitized)
        GTEST_SKIP() << "AddressSanitizer reserves far more address space than any limit here";
    long least = least_limit(run_under);
    ASSERT_GT(least, 0) << "no limit lets the program run";
    for (long kib = least - 512; kib <= least + 64; kib += 4) {
        SCOPED_TRACE("ulimit -v " + std::to_string(kib));
        ended got = run_under(kib);
        if (got.status == 0) {
            EXPECT_TRUE(got.whole) << got.err;
        } else if (got.status == 5) {
            EXPECT_NE(std::string::npos, got.err.find(message)) << got.err;
        } else {
            // The dynamic loader's own failure to map a library or its own
            // data, before any code of the program's runs: it ends with 127,
            // whatever it says (its wording differs between its versions).
            EXPECT_EQ(127, got.status) << got.err;
            EXPECT_FALSE(got.started) << got.err;
        }
    }
}

TEST(start_up, payroll_under_every_address_space_limit_ends_by_the_rules)
{
    sweep(payroll_under, "payroll: nao foi possivel reservar memoria: Cannot allocate memory; o programa termina aqui.");
}

TEST(start_up, keycodes_under_every_address_space_limit_ends_by_the_rules)
{
    sweep(keycodes_under, "keycodes: nao foi possivel reservar memoria: Cannot allocate memory; o programa termina aqui.");
}

}  // namespace
