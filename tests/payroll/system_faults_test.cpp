// Each call the program makes after start-up to read, write, wait (ppoll,
// also for a descriptor left non-blocking), open the terminal, set its mode and ask for its foreground job
// (the ioctls of tcsetattr and tcgetpgrp), and to set the key wait's
// signal handlers and their stack, fails in turn, under strace's
// fault injection (Debian: strace), with each error that call can really
// return, once per occurrence up to a bound; and every allocation it makes
// after start-up fails in turn, as when memory runs out (the allocator's
// own mmap is left to that). The sessions: a script with no terminal at
// all, and a session typed at a pseudo-terminal through two key waits, the
// first of which continues (so that a wait that ends early shows), also
// with the terminal left non-blocking, with the first wait stopped and
// continued from outside, as kill -TSTP does, and with the code and the
// name typed in one burst with the continue key, which the readers take
// from the wait and show on the terminal.
//
// Whatever fails, the program ends, without a signal and without hanging:
// with status 0 and the statements of a run without the fault, or with the
// status its message stands for; after EINTR or EAGAIN, always the former.
// The terminal's whole mode is given back as found, at the end and while
// the program is stopped, or its loss is told. No terminal at all (ENXIO
// opening /dev/tty) is a quiet end at that wait.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <csignal>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/pay_statement.h"
#include "support/polling.h"
#include "support/processes.h"
#include "support/programs.h"
#include "support/pty_session.h"
#include "support/run.h"
#include "support/scratch_directory.h"
#include "support/text.h"
#include "support/worked_example.h"

namespace {

using testing_support::file_text;
using testing_support::pty_session;

// A system call, and the errors it can really return to this program.
struct failing_call {
    const char* name;     // as strace names it
    const char* request;  // of an ioctl, as strace names it; else empty
    std::vector<const char*> errors;
    bool for_good = false;  // the call and every later one of its name fail
};

const failing_call read_call{"read", "", {"EINTR", "EAGAIN", "EIO"}};
const failing_call write_call{"write", "", {"EINTR", "EAGAIN", "EIO", "ENOSPC", "EPIPE"}};
const failing_call ppoll_call{"ppoll", "", {"EINTR", "ENOMEM"}};
// tcsetattr's; and tcgetpgrp's, which fails only at a terminal that hung
// up, where every later ioctl fails too. The other ioctls only read what
// the terminal holds.
const failing_call set_mode_call{"ioctl", "TCSETS", {"EINTR", "EIO"}};
const failing_call foreground_call{"ioctl", "TIOCGPGRP", {"EIO"}, true};
const failing_call open_call{"openat", "", {"EINTR", "EIO", "ENXIO", "EMFILE"}};
// Setting a signal's disposition, and the stack its handler runs on: the
// wait goes on without the handler, or without that stack.
const failing_call sigaction_call{"rt_sigaction", "", {"EINVAL"}};
const failing_call stack_call{"sigaltstack", "", {"ENOMEM", "EPERM"}};
const failing_call every_call[] = {read_call, write_call,     ppoll_call, set_mode_call, foreground_call,
                                   open_call, sigaction_call, stack_call};

std::string name_of(const failing_call& c)
{
    return *c.request ? std::string(c.name) + "_" + c.request : c.name;
}

// At most this many occurrences of one call fail, each in a run of its
// own: more than any of the sessions makes of any call.
constexpr std::size_t most_occurrences = 64;

namespace worked_example = testing_support::worked_example;

enum class session { scripted, typed, typed_nonblocking, typed_stopped, typed_ahead };

// What the sessions type or give. The typed one ends the first entry at
// once, continues with 1 at the first key wait, enters the worked example,
// and ends with Enter at the second key wait.
const std::string script = worked_example::session();
struct keystroke {
    bool at_the_key_wait;  // else at a prompt
    std::string bytes;     // none: the wait is stopped and continued instead
};
const std::vector<keystroke> typed_keys = {
    {false, "-1\r"}, {true, "1"},  {false, worked_example::code + "\r"}, {false, worked_example::name + "\r"},
    {false, worked_example::figures + "\r"}, {false, worked_example::end + "\r"}, {true, "\r"},
};
std::vector<keystroke> keys_of(session kind)
{
    std::vector<keystroke> keys = typed_keys;
    if (kind == session::typed_stopped)
        keys.insert(keys.begin() + 1, keystroke{true, ""});
    // The code and the name in one burst with the continue key: the
    // readers take them from the wait, and show them on the terminal.
    if (kind == session::typed_ahead) {
        keys.erase(keys.begin() + 1, keys.begin() + 4);
        keys.insert(keys.begin() + 1, keystroke{true, "1" + worked_example::code + "\r" + worked_example::name + "\r"});
    }
    return keys;
}
// More than a session that diverges after a fault asks for before it ends.
constexpr std::size_t most_keystrokes = 16;
// A run under strace on a loaded machine: a hang, not a slow run.
constexpr int most_ms = 60000;

// kitty, answering the whole query round at once, so that each run reads
// the answers as the run without a fault did; the wait then switches the
// key reports on and off.
const testing_support::fake_terminal kitty_at_once{
    {{"\x1b[c", "\x1b[?0u\x1bP>|kitty(0.26.5)\x1b\\\x1b[>1;4000;26c\x1b[?62;c"}}};

struct session_case {
    const char* name;
    session kind;
    std::vector<failing_call> calls;  // those failed in it
};

void PrintTo(const session_case& c, std::ostream* os)
{
    *os << c.name;
}

const session_case sessions[] = {
    {"scripted", session::scripted, {read_call, write_call, open_call}},
    {"typed", session::typed,
     {read_call, write_call, ppoll_call, set_mode_call, foreground_call, open_call, sigaction_call, stack_call}},
    {"typed_nonblocking", session::typed_nonblocking,
     {read_call, write_call, ppoll_call, set_mode_call, foreground_call, open_call, sigaction_call, stack_call}},
    {"typed_stopped", session::typed_stopped,
     {read_call, write_call, ppoll_call, set_mode_call, foreground_call, open_call, sigaction_call, stack_call}},
    {"typed_ahead", session::typed_ahead,
     {read_call, write_call, ppoll_call, set_mode_call, foreground_call, open_call, sigaction_call, stack_call}},
};

// How a run ended.
struct run_outcome {
    bool ended = false;
    int status = -1;  // or 128 + the signal that ended it
    std::string statements;
    std::string err;
    bool mode_as_found = true;  // the terminal's whole mode, where there is one
    bool mode_as_found_when_stopped = true;
    int stops = 0;
    std::string shown;          // the screen, or standard output
};

// Types the session as an operator does, each keystroke once the program
// waits for it: a line at a prompt, a key at a key wait. A session that
// took another way after a fault gets what it waits for: the next line or
// key, or Ctrl+D at a prompt and Enter at a key wait once they run out.
// A stop is sent as kill -TSTP sends it, and the terminal's mode read while
// the program is stopped, before it is continued. False when the program
// neither ends nor waits (or stops) within the time, or asks for more than
// any session needs.
bool type_as_an_operator(pty_session& tty, pid_t program, session kind, run_outcome& got)
{
    std::vector<keystroke> left = keys_of(kind);
    std::size_t typed = 0;
    int typed_for = -1;  // the descriptor of the wait typed for last
    long reads_then = -1;
    return testing_support::poll_until(
        [&] {
            if (testing_support::has_ended(program))
                return true;
            // The same wait throughout the look, and not the one the last
            // keystroke was typed for, which has yet to take it.
            long reads = testing_support::reads_made(program);
            std::optional<int> awaited = testing_support::awaited_input(program);
            if (!awaited || reads != testing_support::reads_made(program) ||
                (*awaited == typed_for && reads == reads_then))
                return false;
            if (++typed > most_keystrokes)
                return true;
            bool key_wait = *awaited != 0;
            auto next = std::find_if(left.begin(), left.end(),
                                     [&](const keystroke& k) { return k.at_the_key_wait == key_wait; });
            if (next != left.end() && next->bytes.empty()) {
                left.erase(left.begin(), next + 1);
                ::kill(program, SIGTSTP);
                if (!testing_support::poll_until(
                        [&] {
                            return testing_support::stopped_raising_a_signal(program) ||
                                   testing_support::has_ended(program);
                        },
                        most_ms, 1))
                    return true;
                got.stops++;
                got.mode_as_found_when_stopped = testing_support::same_mode(tty.initial_mode(), tty.mode());
                // Until it waits again: a continue that comes while strace
                // still holds the stop signal, before the stop itself, is
                // lost, and the stop then needs another.
                if (!testing_support::poll_until(
                        [&] {
                            if (testing_support::has_ended(program) || testing_support::awaited_input(program))
                                return true;
                            ::kill(program, SIGCONT);
                            return false;
                        },
                        most_ms, 1))
                    return true;
                // Back in the wait once it waits again, with no read made.
                typed_for = -1;
                return false;
            }
            if (next == left.end()) {
                tty.type(key_wait ? "\r" : "\x04");
            } else {
                tty.type(next->bytes);
                left.erase(left.begin(), next + 1);
            }
            typed_for = *awaited;
            reads_then = reads;
            return false;
        },
        most_ms, 1) && typed <= most_keystrokes;
}

// Under strace, LeakSanitizer cannot stop the program to look for leaks;
// with the failing allocations loaded first, AddressSanitizer's runtime
// is not first, which changes nothing here.
void let_a_sanitizer_run_under_the_tools()
{
#if defined(__SANITIZE_ADDRESS__)
    ::setenv("ASAN_OPTIONS", "detect_leaks=0:verify_asan_link_order=0", 1);
#endif
}

// Runs the session with `tool` in front of the program (strace, or env);
// `runs_the_program` when the tool execs it rather than starting it as a
// child of its own.
run_outcome run_session(session kind, std::vector<std::string> tool, bool runs_the_program)
{
    let_a_sanitizer_run_under_the_tools();
    std::vector<std::string> command = std::move(tool);
    command.push_back(testing_support::payroll_program());
    run_outcome got;
    if (kind == session::scripted) {
        testing_support::outcome o = testing_support::run(command, script);
        got.ended = !o.timed_out;
        got.status = o.signal ? 128 + o.signal : o.status;
        got.statements = testing_support::statements_in(o.out);
        got.err = o.err;
        got.shown = o.out;
        return got;
    }
    testing_support::scratch_directory directory("faults");
    testing_support::job_options job;
    job.nonblocking = kind == session::typed_nonblocking;
    job.errors_to = directory / "err";
    pty_session tty(command, kitty_at_once, job);
    // A program that ends at once may be gone before it is seen.
    pid_t program = tty.job();
    if (!runs_the_program && !testing_support::poll_until(
                                 [&] {
                                     program = testing_support::child_running(tty.job(), testing_support::payroll_program());
                                     return program > 0 || testing_support::has_ended(tty.job());
                                 },
                                 most_ms, 1))
        return got;
    if (!type_as_an_operator(tty, program, kind, got)) {
        got.shown = tty.screen();
        return got;
    }
    got.status = tty.wait_exit(most_ms);
    got.shown = tty.screen();
    got.ended = got.status >= 0;
    got.statements = testing_support::statements_in(tty.screen());
    got.err = file_text(directory / "err");
    got.mode_as_found = testing_support::same_mode(tty.initial_mode(), tty.mode());
    return got;
}

// One system call as strace traced it: its name, its first argument, and
// its whole line.
struct traced_call {
    std::string name;
    std::string first;
    std::string line;
};

std::vector<traced_call> calls_in(const std::string& trace)
{
    std::vector<traced_call> calls;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        std::size_t name = line.find_first_not_of("0123456789 ");
        std::size_t open = line.find('(', name);
        if (name == std::string::npos || open == std::string::npos || !std::isalpha(static_cast<unsigned char>(line[name])))
            continue;
        std::size_t end = line.find_first_of(",)", open);
        calls.push_back({line.substr(name, open - name), line.substr(open + 1, end - open - 1), line});
    }
    return calls;
}

// Start-up ends where the program first touches standard input or output,
// or opens the terminal: what comes before is the loader's and the
// runtime's (standard error is left out, which only a sanitizer's runtime
// touches that early).
std::size_t start_up_end(const std::vector<traced_call>& calls)
{
    for (std::size_t k = 0; k < calls.size(); k++) {
        const traced_call& c = calls[k];
        bool on_a_descriptor = c.name == "read" || c.name == "write" || c.name == "ioctl" || c.name == "fcntl" ||
                               c.name == "newfstatat" || c.name == "lseek";
        bool polls = c.name == "poll" || c.name == "ppoll";
        if ((on_a_descriptor && (c.first == "0" || c.first == "1")) ||
            (polls && (c.first == "[{fd=0" || c.first == "[{fd=1")) ||
            (c.name == "openat" && c.line.find("\"/dev/tty\"") != std::string::npos))
            return k;
    }
    return calls.size();
}

// The program's own descriptors: the standard ones and the terminal's,
// as its opens of /dev/tty gave them. A sanitizer's runtime has others of
// its own.
std::vector<std::string> descriptors_of_the_program(const std::vector<traced_call>& calls)
{
    std::vector<std::string> descriptors = {"0", "1", "2"};
    for (const traced_call& c : calls) {
        std::size_t result = c.line.rfind(" = ");
        if (c.name == "openat" && c.line.find("\"/dev/tty\"") != std::string::npos && result != std::string::npos)
            descriptors.push_back(c.line.substr(result + 3, c.line.find(' ', result + 3) - result - 3));
    }
    return descriptors;
}

// A call of the program's that `call` stands for: on one of the program's
// descriptors, and of the ioctls, those of its request alone.
bool is_one_of(const traced_call& made, const failing_call& call, const std::vector<std::string>& descriptors)
{
    if (made.name != call.name)
        return false;
    if (*call.request && made.line.find(std::string(" ") + call.request + ",") == std::string::npos)
        return false;
    std::string fd = made.first.starts_with("[{fd=") ? made.first.substr(5) : made.first;
    bool on_a_descriptor = made.name == "read" || made.name == "write" || made.name == "ioctl" ||
                           made.name == "poll" || made.name == "ppoll";
    return !on_a_descriptor || std::find(descriptors.begin(), descriptors.end(), fd) != descriptors.end();
}

// The occurrences of `call` after start-up to fail, as strace counts its
// invocations (from 1, start-up included, every request of an ioctl).
//
// Where there are more than the bound: the first ones of a call on a
// descriptor, which come as the bytes come, so that later ones shift from
// run to run; of any other (setting a signal's handler), which come in the
// same order in every run, ones spread over the whole run, the first and
// the last among them, so that every wait and every way back has its turn.
std::vector<std::size_t> occurrences_to_fail(const std::vector<traced_call>& calls, const failing_call& call)
{
    const std::size_t from = start_up_end(calls);
    const std::vector<std::string> descriptors = descriptors_of_the_program(calls);
    std::vector<std::size_t> found;
    std::size_t invocation = 0;
    for (std::size_t k = 0; k < calls.size(); k++) {
        if (calls[k].name != call.name)
            continue;
        invocation++;
        if (k >= from && is_one_of(calls[k], call, descriptors))
            found.push_back(invocation);
    }
    if (found.size() <= most_occurrences)
        return found;
    bool on_a_descriptor = call.name == std::string("read") || call.name == std::string("write") ||
                           call.name == std::string("ioctl") || call.name == std::string("ppoll");
    if (on_a_descriptor) {
        found.resize(most_occurrences);
        return found;
    }
    std::vector<std::size_t> spread;
    for (std::size_t k = 0; k < most_occurrences; k++)
        spread.push_back(found[k * (found.size() - 1) / (most_occurrences - 1)]);
    return spread;
}

// The call strace made fail in a run, as it traced it.
std::optional<traced_call> injected_in(const std::string& trace)
{
    for (const traced_call& c : calls_in(trace))
        if (c.line.ends_with("(INJECTED)"))
            return c;
    return std::nullopt;
}

// The exit status the messages of a run stand for: standard output or
// memory (the program ends there), else the terminal, else standard input,
// else 1 for an answer lost (an employee dropped); -1 for a message that is
// not the program's.
int status_for(const std::string& err)
{
    std::istringstream lines(err);
    int status = 0;
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("payroll: "))
            return -1;
        if (!line.starts_with("payroll: nao foi possivel "))
            status = std::max(status, 1);
        else if (line.find(" escrever a saida: ") != std::string::npos)
            return 2;
        else if (line.find(" reservar memoria: ") != std::string::npos)
            return 5;
        else if (line.find(" terminal") != std::string::npos)
            status = 4;
        else if (line.find(" ler a entrada: ") != std::string::npos && status != 4)
            status = 3;
        else
            return -1;
    }
    return status;
}

bool strace_is_there()
{
    return ::access("/usr/bin/strace", X_OK) == 0;
}

struct fault_case {
    const session_case* in;
    failing_call call;
};

void PrintTo(const fault_case& c, std::ostream* os)
{
    *os << c.in->name << " " << name_of(c.call);
}

std::vector<fault_case> fault_cases()
{
    std::vector<fault_case> cases;
    for (const session_case& s : sessions)
        for (const failing_call& c : s.calls)
            cases.push_back({&s, c});
    return cases;
}

class system_call : public ::testing::TestWithParam<fault_case> {};

TEST_P(system_call, that_fails_ends_the_program_by_the_rules)
{
    ASSERT_TRUE(strace_is_there()) << "strace is missing: install the Debian package strace";
    const fault_case& c = GetParam();
    testing_support::scratch_directory directory("strace");
    const std::string trace = directory / "trace";
    const run_outcome clean = run_session(c.in->kind, {"strace", "-f", "-qqq", "-o", trace}, false);
    ASSERT_TRUE(clean.ended) << clean.shown;
    ASSERT_EQ(0, clean.status) << clean.err;
    ASSERT_EQ("", clean.err);
    ASSERT_TRUE(clean.mode_as_found);
    ASSERT_NE("", clean.statements);
    ASSERT_EQ(c.in->kind == session::typed_stopped ? 1 : 0, clean.stops);
    ASSERT_TRUE(clean.mode_as_found_when_stopped);
    const std::vector<traced_call> calls = calls_in(file_text(trace));
    const std::vector<std::string> descriptors = descriptors_of_the_program(calls);

    // Every call of the list that the session makes is failed in it.
    for (const failing_call& made : every_call) {
        if (occurrences_to_fail(calls, made).empty())
            continue;
        EXPECT_TRUE(std::any_of(c.in->calls.begin(), c.in->calls.end(),
                                [&](const failing_call& f) { return name_of(f) == name_of(made); }))
            << name_of(made) << " is made after start-up but not failed";
    }

    const std::vector<std::size_t> occurrences = occurrences_to_fail(calls, c.call);
    ASSERT_FALSE(occurrences.empty()) << name_of(c.call) << " is not made after start-up";
    const std::string faulted_trace = directory / "faulted";
    for (std::size_t when : occurrences) {
        for (const char* error : c.call.errors) {
            const std::string inject = std::string(c.call.name) + ":error=" + error + ":when=" + std::to_string(when) +
                                       (c.call.for_good ? "+" : "");
            SCOPED_TRACE(inject);
            // The invocation counted in the run without the fault is the
            // same call in a run with it, unless the terminal gave its
            // bytes in other pieces on the way: then it is run again.
            run_outcome got;
            std::optional<traced_call> injected;
            for (int attempt = 0; attempt < 3 && !(injected && is_one_of(*injected, c.call, descriptors)); attempt++) {
                got = run_session(c.in->kind,
                                  {"strace", "-f", "-qqq", "-o", faulted_trace, "-e",
                                   std::string("trace=") + c.call.name, "-e", "inject=" + inject},
                                  false);
                injected = injected_in(file_text(faulted_trace));
            }
            if (injected) {
                ASSERT_TRUE(is_one_of(*injected, c.call, descriptors)) << "the fault fell on another call: " << injected->line;
            } else {
                // Runs that made the call fewer times than the run without
                // the fault (which wrote something in two pieces, say) have
                // nothing to fail there: each must then end as that run did.
                const std::vector<traced_call> made = calls_in(file_text(faulted_trace));
                ASSERT_LT(std::count_if(made.begin(), made.end(),
                                        [&](const traced_call& m) { return m.name == c.call.name; }),
                          static_cast<std::ptrdiff_t>(when))
                    << "the call was made that often, but the fault fell nowhere";
            }
            ASSERT_TRUE(got.ended) << "hangs, or asks for more than a session needs: " << got.shown;
            ASSERT_LT(got.status, 128) << "ended by a signal";
            const std::string name = error;
            bool no_terminal = std::string(c.call.name) == "openat" && name == "ENXIO";
            if (name == "EINTR" || name == "EAGAIN" || no_terminal) {
                EXPECT_EQ(0, got.status) << got.err;
            }
            // A terminal that hangs up as a wait asks whose it is, at any
            // wait, is no job's refusal.
            if (name_of(c.call) == name_of(foreground_call) && injected && injected->first != "0") {
                EXPECT_EQ(4, got.status) << got.err;
            }
            if (got.status == 0) {
                EXPECT_EQ("", got.err);
                // Without a terminal, a quiet end at the wait that found none.
                if (no_terminal) {
                    EXPECT_TRUE(clean.statements.starts_with(got.statements)) << got.statements;
                } else {
                    EXPECT_EQ(clean.statements, got.statements);
                }
            } else {
                EXPECT_EQ(status_for(got.err), got.status) << got.err;
            }
            bool loss_told = got.err.find("devolver o terminal ao modo em que estava") != std::string::npos &&
                             got.err.find("stty sane") != std::string::npos;
            EXPECT_TRUE(got.mode_as_found || loss_told) << got.err;
            EXPECT_TRUE(got.mode_as_found_when_stopped || loss_told) << got.err;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(sessions, system_call, ::testing::ValuesIn(fault_cases()), [](const auto& info) {
    return std::string(info.param.in->name) + "_" + name_of(info.param.call);
});

// The allocations a session makes after start-up, each failed in turn:
// those of a whole run beyond those of one that ends at once (--version),
// whose start-up is the same.
class out_of_memory : public ::testing::TestWithParam<session_case> {};

TEST_P(out_of_memory, in_any_allocation_is_told_and_gives_the_terminal_back)
{
    testing_support::scratch_directory directory("allocations");
    const std::string preload = std::string("LD_PRELOAD=") + FAILING_ALLOCATION;
    const std::string count_file = directory / "count";
    const std::vector<std::string> counting = {"env", preload, "PAYROLL_TEST_ALLOCATION_COUNT=" + count_file};
    auto count = [&] { return std::strtoul(file_text(count_file).c_str(), nullptr, 10); };

    std::vector<std::string> version = counting;
    version.insert(version.end(), {testing_support::payroll_program(), "--version"});
    let_a_sanitizer_run_under_the_tools();
    ASSERT_EQ(0, testing_support::run(version, "").status);
    const unsigned long start_up = count();
    const run_outcome clean = run_session(GetParam().kind, counting, true);
    ASSERT_TRUE(clean.ended) << clean.shown;
    ASSERT_EQ(0, clean.status) << clean.err;
    ASSERT_NE("", clean.statements);
    const unsigned long made = count();
    ASSERT_GT(made, start_up) << "no allocation after start-up";

    for (unsigned long failing = start_up + 1; failing <= made; failing++) {
        SCOPED_TRACE("allocation " + std::to_string(failing) + " of " + std::to_string(made));
        run_outcome got =
            run_session(GetParam().kind, {"env", preload, "PAYROLL_TEST_FAILING_ALLOCATION=" + std::to_string(failing)},
                        true);
        ASSERT_TRUE(got.ended) << "hangs, or asks for more than a session needs: " << got.shown;
        ASSERT_LT(got.status, 128) << "ended by a signal";
        // An allocation the library can do without (a buffer it only
        // hoped for) changes nothing.
        if (got.status == 0) {
            EXPECT_EQ(clean.statements, got.statements);
            EXPECT_EQ("", got.err);
        } else {
            EXPECT_EQ(5, got.status);
            EXPECT_EQ("payroll: nao foi possivel reservar memoria: Cannot allocate memory; o programa termina aqui.\n",
                      got.err);
        }
        EXPECT_TRUE(got.mode_as_found);
    }
}

INSTANTIATE_TEST_SUITE_P(sessions, out_of_memory, ::testing::Values(sessions[0], sessions[1], sessions[4]),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
