#include "terminal/keys/wait_signals_posix.h"

#include <cerrno>
#include <cstddef>
#include <iterator>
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

// The disposition each signal had before the wait, and whether the wait
// handles it, by the signal's number.
struct sigaction found_actions[NSIG];
bool handling[NSIG];

bool is_fault(int signal)
{
    return signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE;
}

// Sent by a process (kill, raise, sigqueue) rather than made by the
// processor for an instruction of the program's.
bool sent(const siginfo_t* info)
{
    int code = info->si_code;
#if defined(SI_TKILL)
    if (code == SI_TKILL)
        return true;
#endif
    return code == SI_USER || code == SI_QUEUE;
}

// Does what the signal would have done without the wait: the disposition
// found before it back, and then the signal again, or, for a fault the
// program's code made, that code run again to fault again. So the process
// ends as it would have, and a sanitizer's own handler still reports a real
// fault with what it needs to know.
void as_without_the_wait(int signal, const siginfo_t* info)
{
    // Where the disposition found cannot be put back, the signal could only
    // come back here: the process ends with the status a shell gives for
    // death by it.
    if (::sigaction(signal, &found_actions[signal], nullptr) != 0)
        ::_exit(128 + signal);
    if (is_fault(signal) && !sent(info))
        return;
    sigset_t one = only(signal);
    ::sigprocmask(SIG_UNBLOCK, &one, nullptr);
    ::raise(signal);
}

void end_by_signal(int signal, siginfo_t* info, void*)
{
    int saved_errno = errno;
    put_back_found_mode();
    as_without_the_wait(signal, info);
    errno = saved_errno;
}

bool install_handler(int signal, void (*handler)(int, siginfo_t*, void*));

void stop_by_signal(int signal, siginfo_t* info, void*)
{
    int saved_errno = errno;
    int error = put_back_found_mode();
    as_without_the_wait(signal, info);  // stopped here until continued
    install_handler(signal, stop_by_signal);
    if (error != 0)
        saved.stop_error = error;
    saved.stopped = 1;
    errno = saved_errno;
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
// stays ignored.
void take_over(int signal, void (*handler)(int, siginfo_t*, void*))
{
    struct sigaction& found = found_actions[signal];
    handling[signal] = false;
    if (::sigaction(signal, nullptr, &found) != 0)
        return;
    bool ignored = (found.sa_flags & SA_SIGINFO) == 0 && found.sa_handler == SIG_IGN;
    handling[signal] = !ignored && install_handler(signal, handler);
}

// Every signal the wait handles, with its handler.
template <typename each>
void for_every_handled_signal(each with)
{
    for (int signal : ending_signals)
        with(signal, end_by_signal);
    for (int signal : fault_signals)
        with(signal, end_by_signal);
#if defined(SIGRTMIN)
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; signal++)
        with(signal, end_by_signal);
#endif
    with(SIGTSTP, stop_by_signal);
}

}  // namespace

wait_handlers::wait_handlers()
{
    use_the_fault_stack();
    for_every_handled_signal([](int signal, auto handler) { take_over(signal, handler); });
}

// A disposition that cannot be put back leaves the wait's handler in place:
// outside the wait it finds nothing to put back, and does what the signal
// would have done.
wait_handlers::~wait_handlers()
{
    for_every_handled_signal([](int signal, auto) {
        if (handling[signal])
            ::sigaction(signal, &found_actions[signal], nullptr);
        handling[signal] = false;
    });
}

}  // namespace terminal
