#pragma once

#include <cstring>
#include <string>
#include <sys/types.h>
#include <termios.h>

namespace testing_support {

// The parts of a terminal mode that the key wait changes and must restore.
inline bool same_mode(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// A program running on a new pseudo-terminal, its controlling terminal, with
// the terminal's usual line editing and echo: what an operator at a terminal
// sees and types.
class pty_session {
public:
    explicit pty_session(const std::string& program);
    ~pty_session();
    pty_session(const pty_session&) = delete;
    pty_session& operator=(const pty_session&) = delete;

    void type(const std::string& bytes);
    // Reads until `text` has appeared after the part already matched by an
    // earlier wait; false when it has not come within the time.
    bool wait_for(const std::string& text, int timeout_ms = 5000);
    // True when nothing more arrives for `ms` milliseconds.
    bool quiet_for(int ms);
    // Everything the terminal has shown so far.
    const std::string& screen() const { return screen_; }
    // Waits for the program to end: its exit status, or 128 + the signal.
    int wait_exit(int timeout_ms = 5000);
    // The terminal's mode as the program sees it, now and before it started.
    termios mode() const;
    const termios& initial_mode() const { return initial_mode_; }
    // Waits until the terminal is in the key wait's mode (no line editing),
    // or out of it again; false when that does not happen in time.
    bool wait_for_key_mode(bool in_key_mode, int timeout_ms = 5000);
    // Sends a signal to the program (not to the shell-like parent running it).
    void signal(int number);
    // Waits for the program to stop on a stop signal.
    bool wait_stopped(int timeout_ms = 5000);

private:
    bool read_some(int timeout_ms);
    pid_t program() const;

    int master_ = -1;
    int slave_ = -1;  // kept open so the mode can be read after the program ends
    pid_t pid_ = -1;
    termios initial_mode_{};
    std::string screen_;
    std::size_t matched_ = 0;
    bool exited_ = false;
};

}  // namespace testing_support
