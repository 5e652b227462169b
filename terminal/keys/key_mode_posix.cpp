#include "terminal/keys/key_mode_posix.h"

#include <cerrno>
#include <csignal>
#include <iterator>
#include <sys/ioctl.h>
#include <unistd.h>

#include "terminal/output/output.h"

namespace terminal {

namespace {

// Shared with the signal handlers, which may run at any point of the wait.
int wait_tty = -1;
termios found_termios;
termios key_termios;
const char* volatile reports_on = "";
const char* volatile reports_off = "";
volatile sig_atomic_t switched = 0;  // the terminal is in the key mode
volatile sig_atomic_t stopped = 0;   // stopped and continued since it was last switched on
sigset_t program_mask;               // the signals the program had blocked before the wait

void send(const char* text)
{
    std::size_t size = 0;
    while (text[size])
        size++;
    write_fully(wait_tty, text, size);
}

// Everything the wait switched on, switched off again.
bool put_terminal_back()
{
    if (!switched)
        return true;
    switched = 0;
    send(reports_off);
    return tcsetattr(wait_tty, TCSANOW, &found_termios) == 0;
}

// Every handler runs with every other signal blocked: putting the terminal
// back must not be cut short by another signal.
void set_action(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigfillset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

// Lets the signal do what it would have done without the handler, so that
// whoever sent it sees what they asked for.
void take_default_action(int signal)
{
    set_action(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
}

void end_by_signal(int signal);
void stop_by_signal(int signal);

// The signals the wait handles, and how. Those whose default action ends
// the process put the terminal back first; SIGINT is among them because
// with the interrupt character switched off it can only come from another
// process. A stop puts it back too; the wait switches it on again once the
// process is continued in the foreground.
struct handled_signal {
    int signal;
    void (*handler)(int);
};

constexpr handled_signal handled_signals[] = {
    {SIGTERM, end_by_signal}, {SIGHUP, end_by_signal},  {SIGQUIT, end_by_signal},
    {SIGINT, end_by_signal},  {SIGTSTP, stop_by_signal},
};
struct sigaction previous_actions[std::size(handled_signals)];
bool handling[std::size(handled_signals)];

void end_by_signal(int signal)
{
    put_terminal_back();
    take_default_action(signal);
}

void stop_by_signal(int signal)
{
    int saved_errno = errno;
    put_terminal_back();
    take_default_action(signal);  // stops here until continued
    set_action(signal, stop_by_signal);
    stopped = 1;
    errno = saved_errno;
}

// A signal the program was started ignoring (under nohup, or as the
// background job of a shell without job control) stays ignored.
void install_handlers()
{
    for (std::size_t k = 0; k < std::size(handled_signals); k++) {
        sigaction(handled_signals[k].signal, nullptr, &previous_actions[k]);
        handling[k] = previous_actions[k].sa_handler != SIG_IGN;
        if (handling[k])
            set_action(handled_signals[k].signal, handled_signals[k].handler);
    }
}

void remove_handlers()
{
    for (std::size_t k = 0; k < std::size(handled_signals); k++)
        if (handling[k])
            sigaction(handled_signals[k].signal, &previous_actions[k], nullptr);
}

// Every signal but those with which job control stops a background job, so
// that the switch is stopped as the kernel stops one.
void block_all_but_job_control(sigset_t* before)
{
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGTTOU);
    sigdelset(&all, SIGTTIN);
    sigprocmask(SIG_BLOCK, &all, before);
}

// The process group is the terminal's foreground job. One in the background
// asks to change the terminal as such a job would (setting the mode it
// already has, which changes nothing), and job control stops it until it is
// brought to the foreground; an orphaned one is refused at once. One that
// cannot be stopped that way (SIGTTOU ignored or blocked) gets through, and
// must leave the terminal alone.
bool in_the_foreground(int tty)
{
    if (tcgetpgrp(tty) == getpgrp())
        return true;
    termios now;
    if (tcgetattr(tty, &now) != 0 || tcsetattr(tty, TCSANOW, &now) != 0)
        return false;
    return tcgetpgrp(tty) == getpgrp();
}

// Switches to the key mode and the key reports on, in the foreground.
// Called with the handlers in place and only SIGTSTP blocked, so that a
// job kept waiting for the foreground can still be ended (kill sends
// SIGTERM, then SIGCONT); the switch itself runs with every signal but
// SIGTTOU and SIGTTIN blocked, so no handler finds it half done.
bool switch_on(int tty, std::size_t& line_mode_bytes)
{
    if (!in_the_foreground(tty))
        return false;
    sigset_t before;
    block_all_but_job_control(&before);
    termios counting = key_termios;
    // What the terminal holds when the line editing goes is what was typed
    // before the wait, echoed and translated by the line mode. Counted with
    // the echo and the translation still on, it can hold no byte that
    // missed them; a byte arriving in the instant before they go is then
    // at worst echoed twice, never left untranslated.
    counting.c_lflag = found_termios.c_lflag & ~ICANON;
    counting.c_iflag = found_termios.c_iflag;
    // TCSANOW: TCSAFLUSH would throw away the line-mode bytes.
    bool done = tcsetattr(tty, TCSANOW, &counting) == 0;
    std::size_t waiting = done ? bytes_pending(tty) : 0;
    done = done && tcsetattr(tty, TCSANOW, &key_termios) == 0;
    if (done) {
        switched = 1;
        send(reports_on);
        line_mode_bytes = waiting;
    } else {
        tcsetattr(tty, TCSANOW, &found_termios);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return done;
}

// The wait runs with SIGTSTP blocked but while it waits for input, so that
// a stop always finds it where it looks for a continue.
void block_stop_outside_input_waits()
{
    sigset_t during = program_mask;
    sigaddset(&during, SIGTSTP);
    sigprocmask(SIG_SETMASK, &during, nullptr);
}

// The mode in which every key arrives at once and as itself.
termios key_mode_of(const termios& found)
{
    termios mode = found;
    mode.c_lflag &= ~ICANON;  // each key at once, not a line at a time
    mode.c_cc[VMIN] = 1;      // a read returns as soon as one byte is there
    mode.c_cc[VTIME] = 0;     // and waits as long as it takes
    mode.c_lflag &= ~ECHO;    // the key is not shown
    mode.c_lflag &= ~ISIG;    // Ctrl+C, Ctrl+\ and Ctrl+Z are keys, not signals
    mode.c_lflag &= ~IEXTEN;  // so are Ctrl+V and Ctrl+O
    mode.c_iflag &= ~IXON;    // and Ctrl+S and Ctrl+Q
    mode.c_iflag &= ~ICRNL;   // Enter stays 13, apart from Ctrl+J's 10
    mode.c_iflag &= ~INLCR;   // and Ctrl+J stays 10
    mode.c_iflag &= ~IGNCR;   // and Enter is never dropped
    mode.c_iflag &= ~ISTRIP;  // the bytes of a character stay whole
    return mode;
}

// The mode now is the mode put back: everything the switch changed is as
// it was found. (tcsetattr reports success when any part of a change was
// made.)
bool is_found_mode(const termios& now)
{
    return now.c_lflag == found_termios.c_lflag && now.c_iflag == found_termios.c_iflag &&
           now.c_cc[VMIN] == found_termios.c_cc[VMIN] && now.c_cc[VTIME] == found_termios.c_cc[VTIME];
}

}  // namespace

bool enter_key_mode(int tty, std::size_t& line_mode_bytes)
{
    termios found;
    if (tcgetattr(tty, &found) != 0)
        return false;
    // Signals arriving between the switch and the handlers must find the
    // handlers ready, so the handlers come first and the mode is in place
    // for them before the switch.
    wait_tty = tty;
    found_termios = found;
    key_termios = key_mode_of(found);
    reports_on = "";
    reports_off = "";
    stopped = 0;
    block_all_but_job_control(&program_mask);
    install_handlers();
    block_stop_outside_input_waits();
    bool entered = switch_on(tty, line_mode_bytes);
    if (!entered) {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, nullptr);
        remove_handlers();
        sigprocmask(SIG_SETMASK, &program_mask, nullptr);
    }
    return entered;
}

resumption resume_key_mode(std::size_t& line_mode_bytes)
{
    if (!stopped)
        return resumption::nothing;
    stopped = 0;
    return switch_on(wait_tty, line_mode_bytes) ? resumption::resumed : resumption::failed;
}

bool in_key_mode()
{
    return switched != 0;
}

std::size_t bytes_pending(int tty)
{
    int waiting = 0;
    return ::ioctl(tty, FIONREAD, &waiting) == 0 && waiting > 0 ? static_cast<std::size_t>(waiting) : 0;
}

const termios& mode_found()
{
    return found_termios;
}

const sigset_t& signals_while_waiting()
{
    return program_mask;
}

bool leave_key_mode()
{
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, nullptr);
    bool was_switched = switched;
    termios now;
    bool restored = put_terminal_back() && (!was_switched || (tcgetattr(wait_tty, &now) == 0 && is_found_mode(now)));
    remove_handlers();
    reports_on = "";
    reports_off = "";
    stopped = 0;
    sigprocmask(SIG_SETMASK, &program_mask, nullptr);
    return restored;
}

void switch_key_reports(const char* on, const char* off)
{
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    reports_on = on;
    reports_off = off;
    send(on);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace terminal
