#pragma once

#include <csignal>
#include <termios.h>

namespace terminal {

// The terminal's mode set, through interruptions; false when it could not be.
bool set_mode(int tty, const termios& mode);

// Why the last call failed, for one that may fail without saying (a write
// that takes nothing); errno cleared before it.
int last_error();

// Blocks signals for as long as it lives, and then sets back the mask it
// found, on every way out.
class blocked_signals {
public:
    explicit blocked_signals(const sigset_t& blocked) { ::sigprocmask(SIG_BLOCK, &blocked, &before_); }
    ~blocked_signals() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
    blocked_signals(const blocked_signals&) = delete;
    blocked_signals& operator=(const blocked_signals&) = delete;
    const sigset_t& before() const { return before_; }

private:
    sigset_t before_;
};

// Every signal: putting the terminal back must not be cut short by one.
sigset_t every_signal();
// Every signal but those with which job control stops a background job, so
// that a switch is stopped as the kernel stops one.
sigset_t all_but_job_control();
sigset_t only(int signal);

// What it takes to put the terminal back as the wait found it, from
// wherever the program is when it must: the wait's own way back, its signal
// handlers, and a run that memory ran out in. Filled in before the handlers
// are installed; the wait's changes of state keep `in_key_mode` true to the
// terminal.
struct way_back {
    int tty = -1;
    termios found{};
    char reports_off[128] = "";             // the key reports' switch off
    volatile sig_atomic_t in_key_mode = 0;  // the terminal is in the key mode
    // The mode put back by a signal after which the process went on (a stop,
    // continued, or a handler found that returned) since the key mode was
    // last switched on, and why it could not be put back, or 0.
    volatile sig_atomic_t stopped = 0;
    volatile sig_atomic_t stop_error = 0;
};
extern way_back saved;

// Everything the wait switched on, switched off again, with calls safe in a
// signal handler alone: the one way back, the handlers' and the wait's
// alike. 0 when it is done, or there was nothing to do; else why not.
int put_back_found_mode();

// The wait's handlers in place of the program's for as long as it lives,
// made and ended with the signals blocked: every signal whose default
// action ends the process, the program's own faults among them, and the
// stop from the keyboard's suspend put the terminal back and then do what
// they would have done; where the process goes on after one (a stop,
// continued), the wait switches the key mode on again. A signal the program
// was started ignoring stays ignored.
class wait_handlers {
public:
    wait_handlers();
    ~wait_handlers();
    wait_handlers(const wait_handlers&) = delete;
    wait_handlers& operator=(const wait_handlers&) = delete;
};

}  // namespace terminal
