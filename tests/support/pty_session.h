#pragma once

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <termios.h>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

// A terminal mode, the whole of it: what the key wait must give back as it
// found it.
inline bool same_mode(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && a.c_line == b.c_line && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// What the terminal at the other end answers: each query it is sent gets
// its answer, as soon as the query has arrived whole.
using answer_table = std::vector<std::pair<std::string, std::string>>;

// The terminal the tests play: how it answers, and how late what it sends
// reaches the program, as over a slow link: every byte, typed or answered,
// from the given answer on (0: from the start).
struct fake_terminal {
    answer_table answers;
    int delay_ms = 0;
    std::size_t delay_from_answer = 0;
    // How much later than the keys its answers come (a terminal slow to
    // answer, or across a link the answers take longer on): keys typed
    // meanwhile go out before them.
    int answer_delay_ms = 0;
};

inline fake_terminal delayed(fake_terminal terminal, int ms, std::size_t from_answer = 0)
{
    terminal.delay_ms = ms;
    terminal.delay_from_answer = from_answer;
    return terminal;
}

inline fake_terminal answering_late(fake_terminal terminal, int ms)
{
    terminal.answer_delay_ms = ms;
    return terminal;
}

// A plain terminal, as most are: it answers only the primary device
// attributes request, as a VT100 with advanced video.
inline const fake_terminal plain_terminal{{{"\x1b[c", "\x1b[?1;2c"}}};
// A terminal that answers nothing, or a test that answers by hand.
inline const fake_terminal silent_terminal{};
// xterm 379 as Debian ships it, with its whole primary attributes.
inline const fake_terminal xterm_379{{
    {"\x1b[>0q", "\x1bP>|XTerm(379)\x1b\\"},
    {"\x1b[>c", "\x1b[>41;379;0c"},
    {"\x1b[c", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"},
    {"\x1b[?4m", "\x1b[>4;0m"},
    {"\x1b[?1036$p", "\x1b[?1036;1$y"},
    {"\x1b[?66$p", "\x1b[?66;2$y"},
}};
// kitty 0.26.5.
inline const fake_terminal kitty_0_26_5{{
    {"\x1b[?u", "\x1b[?0u"},
    {"\x1b[>0q", "\x1bP>|kitty(0.26.5)\x1b\\"},
    {"\x1b[>c", "\x1b[>1;4000;26c"},
    {"\x1b[c", "\x1b[?62;c"},
}};

// How the small job-control shell of a session starts the program.
struct job_options {
    // Started as a background job: the shell keeps the terminal.
    bool background = false;
    // Signals the program starts ignoring, as under nohup.
    std::vector<int> ignored;
    // When set, standard input is a pipe holding it and standard output
    // goes nowhere, as in `payroll < employees.txt > out.txt`.
    const char* script = nullptr;
    // The terminal's line mode takes UTF-8 characters whole (IUTF8).
    bool utf8 = false;
    // The terminal is left non-blocking (O_NONBLOCK on the open file
    // description the job's standard input, output and error share), as a
    // program that ran before at the same terminal may leave it.
    bool nonblocking = false;
    // When set, standard error goes to this file instead of the terminal.
    std::string errors_to;
};

// More than any session of the tests shows.
inline constexpr std::size_t screen_limit = 1 << 20;

// A program running on a new pseudo-terminal, its controlling terminal, with
// the terminal's usual line editing and echo: what an operator at a terminal
// sees and types. A small shell with job control runs it as a job of its
// own, and takes the terminal back when it stops, as an interactive shell
// does. The terminal side reads everything the program writes at once,
// whatever the test is doing, and plays `terminal`.
class pty_session {
public:
    explicit pty_session(const std::string& program, fake_terminal terminal = plain_terminal,
                         const job_options& job = {});
    // The same for a command line: a program (found on PATH) and its
    // arguments, such as a tool that runs the program.
    pty_session(std::vector<std::string> command, fake_terminal terminal, const job_options& job);
    ~pty_session();
    pty_session(const pty_session&) = delete;
    pty_session& operator=(const pty_session&) = delete;

    void type(const std::string& bytes);
    // The same, `ms` milliseconds from now: a paste that arrives in parts.
    void type_after(int ms, const std::string& bytes);
    // Waits until `text` has appeared after the part already matched by an
    // earlier wait; false when it has not come within the time, or at once
    // when the program has shown more than any test expects (a prompt asked
    // again and again fills it in a moment).
    bool wait_for(const std::string& text, int timeout_ms = 5000);
    // The same for a whole line: `line` on a line of its own (the control
    // sequences sent to the terminal aside), such as a code keycodes shows.
    bool wait_for_line(const std::string& line, int timeout_ms = 5000);
    // Waits until the terminal has sent the program `count` answers to its
    // queries in all.
    bool wait_for_answers(std::size_t count, int timeout_ms = 5000);
    // True when nothing more arrives for `ms` milliseconds.
    bool quiet_for(int ms);
    // Everything the terminal has shown so far.
    std::string screen() const;
    // Waits for the program to end: its exit status, or 128 + the signal.
    int wait_exit(int timeout_ms = 5000);
    // When the bytes typed last went out to the program, and when what the
    // last wait for text or for the end found came: the read that brought
    // the text's last byte, the job's end. Between the two, the time a key
    // takes to bring its answer, without the wakes of the session's own
    // threads.
    std::chrono::steady_clock::time_point typed_at() const;
    std::chrono::steady_clock::time_point seen_at() const;
    // The terminal's mode as the program sees it, now and before it started.
    termios mode() const;
    const termios& initial_mode() const { return initial_mode_; }
    // Waits until the terminal is in the key mode (no line editing, echo or
    // signal characters), or out of it again (line editing back); false
    // when that does not happen in time.
    bool wait_for_key_mode(bool switched, int timeout_ms = 5000);
    // Waits until the program is blocked reading its standard input: it
    // waits for the operator's answer, and takes whatever is typed next.
    bool wait_reading_input(int timeout_ms = 5000);
    // The program waits for a key and for nothing else: in the key mode,
    // blocked reading the terminal it takes the keys from without a
    // timeout, the terminal's answers to its queries had or given up.
    bool waits_for_a_key() const;
    // Sends a signal to the program (not to the shell running it).
    void signal(int number);
    // The job's process: the program, or the command that runs it.
    pid_t job() const { return program_; }
    // Waits for the program to stop on a stop signal.
    bool wait_stopped(int timeout_ms = 5000);
    // What the shell's fg and bg do: continues the job with the terminal
    // given to it, or continues it in the background, the shell keeping the
    // terminal.
    void foreground();
    void background();
    // The job is the terminal's foreground process group.
    bool in_the_foreground() const;
    // The terminal stops showing what the program writes, and starts again,
    // as Ctrl+S and Ctrl+Q do: the program's writes wait meanwhile.
    void pause_output();
    void resume_output();

private:
    void read_all();
    void send_all();
    void answer_queries();             // with lock_ held
    void send(const std::string& bytes, bool typed, int later_ms = 0);  // with lock_ held
    void matched(std::size_t end);     // with lock_ held
    void tell_the_shell(char command);

    int master_ = -1;
    int slave_ = -1;  // kept open so the mode can be read after the program ends
    pid_t pid_ = -1;      // the shell
    pid_t program_ = -1;  // the job it runs
    int commands_ = -1;   // to the shell
    int replies_ = -1;    // from it
    int job_ended_ = -1;  // readable once the job has ended (a pidfd)
    int wake_[2] = {-1, -1};  // ends the reading of the terminal
    termios initial_mode_{};
    fake_terminal terminal_;
    std::size_t scanned_ = 0;  // the screen up to here holds no query left to answer
    std::size_t answers_given_ = 0;
    std::size_t answers_sent_ = 0;

    mutable std::mutex lock_;
    std::condition_variable arrived_;
    std::string screen_;
    std::size_t matched_ = 0;
    // The screen's size after each read, and when the read returned: kept
    // from the read that ended the last match on, for a wait to tell when
    // its text came.
    std::deque<std::pair<std::size_t, std::chrono::steady_clock::time_point>> arrivals_;
    std::chrono::steady_clock::time_point seen_at_{};
    bool stopping_ = false;
    struct part {
        std::chrono::steady_clock::time_point due;
        std::string bytes;
        bool typed;  // rather than an answer to a query
    };
    std::deque<part> to_send_;
    std::chrono::steady_clock::time_point typed_at_{};
    std::condition_variable sendable_;
    std::thread reader_;
    std::thread sender_;
    bool exited_ = false;
    bool reading_ = false;  // the reader has taken bytes it has not shown yet
};

}  // namespace testing_support
