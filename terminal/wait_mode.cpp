#include "terminal/wait_mode.h"

#include <cerrno>
#include <csignal>
#include <sys/ioctl.h>

#include "terminal/output.h"

namespace terminal {

namespace {

// Shared with the signal handlers, which may run at any point of the wait.
int wait_tty = -1;
termios found_mode;
termios key_mode;
const char* volatile reports_on = "";
const char* volatile reports_off = "";

// Signals whose default action ends the process: they put the terminal
// back first. SIGINT is among them because with the interrupt character
// switched off it can only come from another process.
constexpr int ending_signals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};
struct sigaction previous_actions[sizeof ending_signals / sizeof ending_signals[0] + 2];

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

void set_action(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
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

void end_by_signal(int signal)
{
    put_terminal_back();
    take_default_action(signal);
}

void stop_by_signal(int)
{
    int saved_errno = errno;
    put_terminal_back();
    take_default_action(SIGTSTP);  // stops here until continued
    set_action(SIGTSTP, stop_by_signal);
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
    int k = 0;
    struct sigaction action {};
    // One handler at a time: putting the terminal back must not be cut
    // short by a continue that switches the wait mode on again.
    sigfillset(&action.sa_mask);
    action.sa_handler = end_by_signal;
    for (int signal : ending_signals)
        sigaction(signal, &action, &previous_actions[k++]);
    action.sa_handler = stop_by_signal;
    sigaction(SIGTSTP, &action, &previous_actions[k++]);
    action.sa_handler = continue_by_signal;
    sigaction(SIGCONT, &action, &previous_actions[k++]);
}

void remove_handlers()
{
    int k = 0;
    for (int signal : ending_signals)
        sigaction(signal, &previous_actions[k++], nullptr);
    sigaction(SIGTSTP, &previous_actions[k++], nullptr);
    sigaction(SIGCONT, &previous_actions[k++], nullptr);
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
    // tcsetattr reports success when any part of the change was made, so
    // the mode is read back to know it is the one found.
    termios now;
    bool restored = put_terminal_back() && tcgetattr(wait_tty, &now) == 0 &&
                    now.c_lflag == found_mode.c_lflag && now.c_iflag == found_mode.c_iflag;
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
