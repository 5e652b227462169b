#include "terminal/keys/port/wait_signals_posix.h"

#include <cerrno>
#include <cstddef>
#include <unistd.h>

#include "terminal/output/output.h"

namespace terminal {

bool set_mode(int tty, const termios& mode)
{
    while (::tcsetattr(tty, TCSANOW, &mode) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

int last_error()
{
    return errno != 0 ? errno : EIO;
}

sigset_t every_signal()
{
    sigset_t all;
    sigfillset(&all);
    return all;
}

sigset_t all_but_job_control()
{
    sigset_t all = every_signal();
    sigdelset(&all, SIGTTOU);
    sigdelset(&all, SIGTTIN);
    return all;
}

sigset_t only(int signal)
{
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    return one;
}

way_back saved;

int put_back_found_mode()
{
    if (!saved.in_key_mode)
        return 0;
    saved.in_key_mode = 0;
    std::size_t size = 0;
    while (saved.reports_off[size])
        size++;
    errno = 0;
    int reports_error = write_fully(saved.tty, saved.reports_off, size) ? 0 : last_error();
    if (!set_mode(saved.tty, saved.found))
        return errno;
    return reports_error;
}

namespace {

// The signals whose default action ends the process, but for the program's
// own faults: each puts the terminal back, then ends the process as it
// would have. Left out are those whose default is to be ignored (SIGCHLD,
// SIGURG, SIGWINCH, and SIGINFO where there is one) or to continue
// (SIGCONT), since they end nothing; the stops, SIGTTIN and SIGTTOU (which
// job control sends a background job that touches the terminal, and the
// switch relies on), and SIGSTOP, which no handler can catch (SIGTSTP is
// handled, below); and SIGKILL, which no handler can catch either. The
// real-time signals, SIGRTMIN to SIGRTMAX, are added as the system numbers
// them at run time.
constexpr int ending_signals[] = {
    SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE,
    SIGPROF, SIGVTALRM, SIGXCPU, SIGXFSZ, SIGTRAP, SIGSYS,
#if defined(__linux__)
    SIGIO,   SIGPWR,    SIGSTKFLT,
#endif
#if defined(SIGEMT)
    SIGEMT,
#endif
};

// The program's own faults, taken on a stack of their own, so that one that
// overflows the stack can still give the terminal back. A fault that comes
// while every signal is blocked (inside the switch or the way back) gets
// the kernel's default action, the terminal as it is then.
constexpr int fault_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// The disposition each signal had before the first wait that took it over,
// and whether the wait handles it now, by the signal's number: room for
// every number a system gives a signal (FreeBSD's real-time signals run
// past its NSIG, to 126); a signal beyond it is left alone.
constexpr int signal_numbers = NSIG > 129 ? NSIG : 129;
struct sigaction found_actions[signal_numbers];
bool handling[signal_numbers];

// Made by the processor for an instruction of the program's, rather than
// sent by a process (kill, raise) or the kernel: the codes of a fault are
// small positive numbers, while those of a signal sent are 0 or below
// (Linux), 0x80 (Linux's kernel) or from 0x10001 on (the BSDs and macOS).
bool made_by_an_instruction(int signal, const siginfo_t* info)
{
    bool fault = signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE;
    return fault && info->si_code > 0 && info->si_code < 0x80;
}

// Every handler runs with every other signal blocked, and on the faults'
// stack where there is one. A handler that cannot be installed leaves the
// signal to do what it does without the wait: it is false then.
bool install_handler(int signal, void (*handler)(int, siginfo_t*, void*))
{
    struct sigaction action {};
    action.sa_sigaction = handler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigfillset(&action.sa_mask);
    return ::sigaction(signal, &action, nullptr) == 0;
}

void take_the_signal(int signal, siginfo_t* info, void*);

// Does what the signal would have done without the wait, the disposition
// found before it back: the signal again, or, for a fault an instruction
// made, that instruction run again to fault again. So the process ends as
// it would have, a sanitizer's own handler still reports a real fault with
// what it needs to know, a stop stops, and a handler found runs. True when
// the process goes on here (continued after a stop, or after a handler
// found that returned), the wait's handler back in place.
bool as_without_the_wait(int signal, const siginfo_t* info)
{
    if (::sigaction(signal, &found_actions[signal], nullptr) != 0) {
        // Raised again, the signal could only come back here: a stop stops
        // by SIGSTOP instead, which no handler takes; any other signal ends
        // the process with the status a shell gives for death by it.
        if (signal != SIGTSTP)
            ::_exit(128 + signal);
        ::raise(SIGSTOP);
        return true;
    }
    if (made_by_an_instruction(signal, info))
        return false;
    sigset_t one = only(signal);
    ::sigprocmask(SIG_UNBLOCK, &one, nullptr);
    ::raise(signal);
    install_handler(signal, take_the_signal);
    return true;
}

// Every signal the wait handles puts the terminal back first. When the
// process goes on after it, the wait switches the key mode on again at its
// next read, as after a stop, and tells then why the mode could not be put
// back, if it could not.
void take_the_signal(int signal, siginfo_t* info, void*)
{
    int saved_errno = errno;
    int error = put_back_found_mode();
    if (as_without_the_wait(signal, info)) {
        if (error != 0)
            saved.stop_error = error;
        saved.stopped = 1;
    }
    errno = saved_errno;
}

// The stack the handlers run on when the program's own has run out: well
// above what the system asks of one (MINSIGSTKSZ, a few KiB even on
// machines with the widest vector registers). One already in place (a
// sanitizer's) is kept; when none can be set, a fault that overflows the
// stack gets the kernel's default action, and every other signal is handled
// all the same.
alignas(16) char fault_stack[64 * 1024];

void use_the_fault_stack()
{
    stack_t found{};
    if (::sigaltstack(nullptr, &found) != 0 || (found.ss_flags & SS_DISABLE) == 0 ||
        static_cast<std::size_t>(MINSIGSTKSZ) > sizeof fault_stack)
        return;
    stack_t ours{};
    ours.ss_sp = fault_stack;
    ours.ss_size = sizeof fault_stack;
    ::sigaltstack(&ours, nullptr);
}

// A signal the wait takes over: its disposition found first; one the
// program was started ignoring (under nohup, or as the background job of a
// shell without job control, or SIGXFSZ, which the program itself ignores)
// stays ignored. The wait's own handler, left in place by a way back that
// could not put the found one back, is no disposition found: the one found
// before it stays.
void take_over(int signal)
{
    handling[signal] = false;
    struct sigaction now {};
    if (::sigaction(signal, nullptr, &now) != 0)
        return;
    bool the_waits = (now.sa_flags & SA_SIGINFO) != 0 && now.sa_sigaction == take_the_signal;
    if (!the_waits)
        found_actions[signal] = now;
    const struct sigaction& found = found_actions[signal];
    bool ignored = (found.sa_flags & SA_SIGINFO) == 0 && found.sa_handler == SIG_IGN;
    handling[signal] = !ignored && install_handler(signal, take_the_signal);
}

// Every signal the wait handles: those that end the process, its faults,
// the real-time signals and the stop from the keyboard's suspend.
template <typename each>
void for_every_handled_signal(each with)
{
    auto within = [&](int signal) {
        if (signal < signal_numbers)
            with(signal);
    };
    for (int signal : ending_signals)
        within(signal);
    for (int signal : fault_signals)
        within(signal);
#if defined(SIGRTMIN)
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; signal++)
        within(signal);
#endif
    within(SIGTSTP);
}

}  // namespace

wait_handlers::wait_handlers()
{
    use_the_fault_stack();
    for_every_handled_signal(take_over);
}

// A disposition that cannot be put back leaves the wait's handler in place:
// outside the wait it finds nothing to put back, and does what the signal
// would have done.
wait_handlers::~wait_handlers()
{
    for_every_handled_signal([](int signal) {
        if (handling[signal])
            ::sigaction(signal, &found_actions[signal], nullptr);
        handling[signal] = false;
    });
}

}  // namespace terminal
