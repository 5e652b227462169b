#pragma once

#include <string>
#include <sys/types.h>
#include <termios.h>

namespace testing_support {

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
    termios mode() const;
    pid_t pid() const { return pid_; }

private:
    bool read_some(int timeout_ms);

    int master_ = -1;
    pid_t pid_ = -1;
    std::string screen_;
    std::size_t matched_ = 0;
    bool exited_ = false;
};

}  // namespace testing_support
