// make bench: how fast and how small the program is, each figure the median
// of repeated runs.
//
//   session   a scripted session of 100 employees, against one_line
//   callgrind instructions per employee (100 employees against none)
//   memory    peak resident memory of the 100-employee session, and of
//             sessions with one line of 512 MiB
//   keys      in the tests' pseudo-terminal session, from a key's going
//             out to the program's reaction: a continue key to the read
//             that brings the next prompt, a lone Escape and kitty's CSI
//             27 u Escape to the program's end; and keycodes' start to its
//             reporting mode, its queries answered and not
//   pastes    the keys of a paste of Escapes taken a key at a time, as a
//             wait takes them: 1 and 4 MiB, so that their times compare as
//             the sizes do when the cost grows with the size alone
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/polling.h"
#include "support/prompts.h"
#include "support/pty_session.h"
#include "terminal/bytes.h"
#include "terminal/keys/wait/key_wait.h"
#include "terminal/keys/typed_ahead/spare_keys.h"
#include "terminal/keys/wait/wait_loop.h"

namespace {

using clock_type = std::chrono::steady_clock;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double ms_between(clock_type::time_point from, clock_type::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double elapsed_ms(clock_type::time_point since)
{
    return ms_between(since, clock_type::now());
}

std::string scratch_file(const std::string& text)
{
    char name[] = "/tmp/payroll-bench-XXXXXX";
    int fd = ::mkstemp(name);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        std::abort();
    ::close(fd);
    return name;
}

// A file of `head`, `size` bytes of `filler` and `tail`, written a piece at
// a time.
std::string huge_file(const std::string& head, char filler, std::size_t size, const std::string& tail)
{
    std::string name = scratch_file(head);
    std::FILE* file = std::fopen(name.c_str(), "a");
    std::string piece(1 << 20, filler);
    for (std::size_t done = 0; done < size; done += piece.size())
        std::fwrite(piece.data(), 1, piece.size(), file);
    std::fwrite(tail.data(), 1, tail.size(), file);
    if (std::fclose(file) != 0)
        std::abort();
    return name;
}

struct run_result {
    double ms;
    long max_rss_kib;
};

// One run with `input` as standard input and output thrown away, in a new
// session so that the key wait finds no terminal and ends the run.
run_result run(const std::vector<std::string>& argv, const std::string& input, bool quiet_stderr = true)
{
    auto start = clock_type::now();
    pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        int in = ::open(input.c_str(), O_RDONLY);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(in, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        if (quiet_stderr)
            ::dup2(null, STDERR_FILENO);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    return {elapsed_ms(start), usage.ru_maxrss};
}

std::string hundred_employees()
{
    std::string script;
    for (int k = 1; k <= 100; k++)
        script += std::to_string(k) + "\nE" + std::to_string(k) + "\n2000 10 5 2 3 50\n";
    return script + "-1\n";
}

// The instruction count valgrind's callgrind reports for one run.
long long instructions(const std::string& program, const std::string& input)
{
    std::string log = scratch_file("");
    std::string command = "setsid -w valgrind --tool=callgrind --callgrind-out-file=/dev/null --log-file=" + log +
                          " " + program + " < " + input + " > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return -1;
    long long count = -1;
    if (std::FILE* file = std::fopen(log.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, file))
            if (const char* at = std::strstr(line, "Collected :"))
                count = std::atoll(at + 11);
        std::fclose(file);
    }
    ::unlink(log.c_str());
    return count;
}

using testing_support::pty_session;
const std::string& code_prompt = testing_support::prompts::code;

}  // namespace

// The milliseconds it takes to take `size` bytes of Escapes a key at a time
// from the spare keys, received in reads of 4 KiB: the median of 5.
double escapes_taken_ms(std::size_t size)
{
    const std::string chunk(4096, '\x1b');
    std::vector<double> times;
    for (int k = 0; k < 5; k++) {
        terminal::spare_keys spare;
        auto start = clock_type::now();
        for (std::size_t received = 0; received < size; received += chunk.size())
            spare.bytes().receive(terminal::bytes_of(chunk));
        long keys = 0;
        while (spare.take_key())
            keys++;
        times.push_back(elapsed_ms(start));
        if (keys == 0)
            std::abort();
    }
    return median(times);
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench PAYROLL KEYCODES ONE_LINE\n");
        return 2;
    }
    std::string payroll = argv[1];
    std::string keycodes = argv[2];
    std::string one_line = argv[3];
    std::string session = scratch_file(hundred_employees());
    std::string empty = scratch_file("-1\n");
    constexpr int runs = 101;

    std::vector<double> payroll_ms, floor_ms;
    long max_rss = 0;
    for (int k = 0; k < runs; k++) {
        run_result p = run({payroll}, session);
        payroll_ms.push_back(p.ms);
        max_rss = std::max(max_rss, p.max_rss_kib);
        floor_ms.push_back(run({one_line}, empty).ms);
    }
    double session_ms = median(payroll_ms);
    double floor = median(floor_ms);
    std::printf("100-employee session    %.3f ms (median of %d)\n", session_ms, runs);
    std::printf("one-line C++ program    %.3f ms (median of %d)\n", floor, runs);
    std::printf("ratio                   %.2f   (target: at most 1.10)\n", session_ms / floor);
    std::printf("peak resident memory    %.2f MiB (target: under 4 MiB)\n", max_rss / 1024.0);

    // However long a line, the program holds a small part of it.
    struct huge_line {
        const char* what;
        const char* head;
        char filler;
        const char* tail;
    };
    for (const huge_line& line : {huge_line{"spaces after a code", "1", ' ', " 2000\nAna\n0 0 0 0 0\n-1\n"},
                                  huge_line{"digits at the salary prompt", "1\nAna\n", '1', "\n"},
                                  huge_line{"zeros after 0. there", "1\nAna\n0.", '0', "5 0 0 0 0 0\n-1\n"}}) {
        std::string file = huge_file(line.head, line.filler, std::size_t{512} << 20, line.tail);
        run_result huge = run({payroll}, file);
        std::printf("peak memory, 512 MiB of %-28s %.2f MiB (target: under 4 MiB; %.1f s)\n", line.what,
                    huge.max_rss_kib / 1024.0, huge.ms / 1000);
        ::unlink(file.c_str());
    }

    long long with = instructions(payroll, session);
    long long without = instructions(payroll, empty);
    if (with > 0 && without > 0)
        std::printf("instructions/employee   %lld   (callgrind: %lld for 100, %lld for none)\n",
                    (with - without) / 100, with, without);
    else
        std::printf("instructions/employee   not measured (valgrind missing)\n");

    std::vector<double> continue_ms;
    {
        pty_session tty(payroll);
        if (!tty.wait_for(code_prompt))
            return 1;
        for (int k = 0; k < 51; k++) {
            tty.type("-1\r");
            if (!tty.wait_for_key_mode(true))
                return 1;
            tty.type("1");
            if (!tty.wait_for(code_prompt))
                return 1;
            continue_ms.push_back(ms_between(tty.typed_at(), tty.seen_at()));
        }
    }
    // From the Escape key to the program's end, in a fresh program each time,
    // once the wait has had the terminal's answers and waits for the key
    // alone, so that the time is the Escape's own.
    auto escape_to_end = [&](const testing_support::fake_terminal& terminal, const char* escape) {
        std::vector<double> times;
        for (int k = 0; k < 21; k++) {
            pty_session tty(payroll, terminal);
            if (!tty.wait_for(code_prompt))
                std::abort();
            tty.type("-1\r");
            if (!testing_support::poll_until([&] { return tty.waits_for_a_key(); }, 5000))
                std::abort();
            tty.type(escape);
            if (tty.wait_exit() != 0)
                std::abort();
            times.push_back(ms_between(tty.typed_at(), tty.seen_at()));
        }
        return times;
    };
    std::vector<double> escape_ms = escape_to_end(testing_support::plain_terminal, "\x1b");
    std::vector<double> kitty_escape_ms = escape_to_end(testing_support::kitty_0_26_5, "\x1b[27u");

    // From keycodes' start to its naming the reporting mode: the queries
    // answered at once, and not at all. Timed once the session is made,
    // the program's process just made: the cost of the session's own shell
    // and threads left out.
    auto query_time = [&](const testing_support::fake_terminal& terminal) {
        std::vector<double> times;
        for (int k = 0; k < 11; k++) {
            pty_session tty(keycodes, terminal);
            auto start = clock_type::now();
            if (!tty.wait_for("Modo do teclado:"))
                std::abort();
            times.push_back(ms_between(start, tty.seen_at()));
        }
        return median(times);
    };
    double answered_ms = query_time(testing_support::kitty_0_26_5);
    double silent_ms = query_time(testing_support::silent_terminal);
    std::printf("continue key            %.3f ms (median of %zu; target: within 1 ms)\n", median(continue_ms),
                continue_ms.size());
    std::printf("lone Escape             %.3f ms (median of %zu; target: within %d + 5 ms)\n", median(escape_ms),
                escape_ms.size(), terminal::escape_timeout_ms);
    std::printf("Escape, kitty protocol  %.3f ms (median of %zu; no timeout)\n", median(kitty_escape_ms),
                kitty_escape_ms.size());
    std::printf("keycodes start, terminal answering  %.3f ms; silent terminal %.3f ms (answer timeout %d ms)\n",
                answered_ms, silent_ms, terminal::answer_timeout_ms);
    double one_mib = escapes_taken_ms(std::size_t{1} << 20), four_mib = escapes_taken_ms(std::size_t{4} << 20);
    std::printf("a paste of Escapes, a key at a time  %.1f ms for 1 MiB, %.1f ms for 4 MiB: %.1f times (target: "
                "about 4, the cost in proportion to the size)\n",
                one_mib, four_mib, four_mib / one_mib);
    ::unlink(session.c_str());
    ::unlink(empty.c_str());
}
