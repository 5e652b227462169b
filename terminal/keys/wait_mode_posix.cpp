#include "terminal/keys/wait_mode_posix.h"

#include <cerrno>
#include <csignal>
#include <iterator>
#include <sys/ioctl.h>

#include "terminal/output/output.h"

namespace terminal {

namespace {

// Shared with the signal handlers, which may run at any point of the wait.
int wait_tty = -1;
termios found_mode;
termios key_mode;
const char* volatile reports_on = "";
const char* volatile reports_off = "";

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
    send(reports_off);
    return tcsetattr(wait_tty, TCSANOW, &found_mode) == 0;
}

// Every handler runs with every other signal blocked: putting the terminal
// back must not be cut short by a continue that switches the wait mode on
// again.
void set_action(int signal, void (*handler)(int), struct sigaction* previous = nullptr)
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigfillset(&action.sa_mask);
    sigaction(signal, &action, previous);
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
void continue_by_signal(int signal);

// The signals the wait handles, and how. Those whose default action ends
// the process put the terminal back first; SIGINT is among them because
// with the interrupt character switched off it can only come from another
// process. A stop puts it back too, and a continue switches the wait mode
// on again.
struct handled_signal {
    int signal;
    void (*handler)(int);
};

constexpr handled_signal handled_signals[] = {
    {SIGTERM, end_by_signal}, {SIGHUP, end_by_signal},   {SIGQUIT, end_by_signal},
    {SIGINT, end_by_signal},  {SIGTSTP, stop_by_signal}, {SIGCONT, continue_by_signal},
};
struct sigaction previous_actions[std::size(handled_signals)];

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
    errno = saved_errno;
}

void continue_by_signal(int)
{
    int saved_errno = errno;
    tcsetattr(wait_tty, TCSANOW, &key_mode);
    send(reports_on);
    errno = saved_errno;
}

void install_handlers()
{
    for (std::size_t k = 0; k < std::size(handled_signals); k++)
        set_action(handled_signals[k].signal, handled_signals[k].handler, &previous_actions[k]);
}

void remove_handlers()
{
    for (std::size_t k = 0; k < std::size(handled_signals); k++)
        sigaction(handled_signals[k].signal, &previous_actions[k], nullptr);
}

// The mode now is the mode put back: everything the switch changed is as
// it was found. (tcsetattr reports success when any part of a change was
// made.)
bool is_found_mode(const termios& now)
{
    return now.c_lflag == found_mode.c_lflag && now.c_iflag == found_mode.c_iflag &&
           now.c_cc[VMIN] == found_mode.c_cc[VMIN] && now.c_cc[VTIME] == found_mode.c_cc[VTIME];
}

}  // namespace

bool enter_wait_mode(int tty, termios& found, std::size_t& typed_before)
{
    if (tcgetattr(tty, &found) != 0)
        return false;
    termios mode = found;
    mode.c_lflag &= ~ICANON;  // each key at once, not a line at a time
    mode.c_cc[VMIN] = 1;      // a read returns as soon as one byte is there
    mode.c_cc[VTIME] = 0;     // and waits as long as it takes
    // What the terminal holds when the line editing goes is what was typed
    // before the wait, echoed and translated by the line mode. Counted with
    // the echo and the translation still on, it can hold no byte that
    // missed them; a byte arriving in the instant before they go is then
    // at worst echoed twice, never left untranslated.
    termios counting = mode;
    mode.c_lflag &= ~ECHO;    // the key is not shown
    mode.c_lflag &= ~ISIG;    // Ctrl+C, Ctrl+\ and Ctrl+Z are keys, not signals
    mode.c_lflag &= ~IEXTEN;  // so are Ctrl+V and Ctrl+O
    mode.c_iflag &= ~IXON;    // and Ctrl+S and Ctrl+Q
    mode.c_iflag &= ~ICRNL;   // Enter stays 13, apart from Ctrl+J's 10
    mode.c_iflag &= ~INLCR;   // and Ctrl+J stays 10
    mode.c_iflag &= ~IGNCR;   // and Enter is never dropped
    mode.c_iflag &= ~ISTRIP;  // the bytes of a character stay whole

    // Signals arriving between the switch and the handlers must find the
    // handlers ready, so the handlers come first and the mode is in place
    // for them before the switch.
    wait_tty = tty;
    found_mode = found;
    key_mode = mode;
    reports_on = "";
    reports_off = "";
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    install_handlers();
    // TCSANOW: TCSAFLUSH would throw away keys typed ahead.
    int waiting = 0;
    bool switched = tcsetattr(tty, TCSANOW, &counting) == 0;
    if (switched && ::ioctl(tty, FIONREAD, &waiting) != 0)
        waiting = 0;
    switched = switched && tcsetattr(tty, TCSANOW, &mode) == 0;
    if (!switched) {
        tcsetattr(tty, TCSANOW, &found);
        remove_handlers();
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    typed_before = waiting > 0 ? static_cast<std::size_t>(waiting) : 0;
    return switched;
}

bool leave_wait_mode()
{
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    termios now;
    bool restored = put_terminal_back() && tcgetattr(wait_tty, &now) == 0 && is_found_mode(now);
    remove_handlers();
    reports_on = "";
    reports_off = "";
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return restored;
}

}  // namespace terminal

namespace terminal {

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
