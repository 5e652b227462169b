#include "terminal/keys/key_terminal.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include "terminal/input/line_source.h"
#include "terminal/input/waiting_read_posix.h"
#include "terminal/keys/key_decoder.h"
#include "terminal/keys/key_mode_posix.h"
#include "terminal/keys/line_discipline.h"
#include "terminal/keys/terminal_port.h"
#include "terminal/keys/wait_loop.h"
#include "terminal/output/output.h"

// Only the foreground job may switch the terminal: a program in the
// background is stopped first, as job control stops a background job that
// changes its terminal, and switches once it is brought to the foreground.
// While the terminal is in the key mode, a signal that ends or stops the
// process puts the found mode back first (a signal the program was started
// ignoring stays ignored); after a stop, the next read switches the key
// mode on again. Nothing typed is thrown away by any switch.

namespace terminal {

namespace {

// What the signal handlers read, at whatever point of the wait they run: a
// copy of their own, made before they are installed, of all it takes to put
// the terminal back.
struct way_back {
    int tty = -1;
    termios found{};
    char reports_off[128] = "";          // the key reports' switch off
    volatile sig_atomic_t switched = 0;  // the terminal is in the key mode
    volatile sig_atomic_t stopped = 0;   // stopped and continued since it was last switched on
};
way_back saved;

// Everything the wait switched on, switched off again: the one way back, the
// handlers' and the wait's alike.
bool put_back_found_mode()
{
    if (!saved.switched)
        return true;
    saved.switched = 0;
    std::size_t size = 0;
    while (saved.reports_off[size])
        size++;
    write_fully(saved.tty, saved.reports_off, size);
    return tcsetattr(saved.tty, TCSANOW, &saved.found) == 0;
}

// Blocks `blocked`, and gives the mask before, to be set again.
sigset_t block(sigset_t blocked)
{
    sigset_t before;
    sigprocmask(SIG_BLOCK, &blocked, &before);
    return before;
}

// Every signal: putting the terminal back must not be cut short by one.
sigset_t block_every_signal()
{
    sigset_t all;
    sigfillset(&all);
    return block(all);
}

// Every signal but those with which job control stops a background job, so
// that a switch is stopped as the kernel stops one.
sigset_t block_all_but_job_control()
{
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGTTOU);
    sigdelset(&all, SIGTTIN);
    return block(all);
}

// Every handler runs with every other signal blocked.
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

void end_by_signal(int signal)
{
    put_back_found_mode();
    take_default_action(signal);
}

void stop_by_signal(int signal)
{
    int saved_errno = errno;
    put_back_found_mode();
    take_default_action(signal);  // stops here until continued
    set_action(signal, stop_by_signal);
    saved.stopped = 1;
    errno = saved_errno;
}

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

std::size_t bytes_pending(int tty)
{
    int waiting = 0;
    return ::ioctl(tty, FIONREAD, &waiting) == 0 && waiting > 0 ? static_cast<std::size_t>(waiting) : 0;
}

// Standard input is the terminal the wait reads, the controlling terminal
// (/dev/tty itself names no device of its own to compare with).
bool standard_input_is_the_terminal()
{
    pid_t session = ::tcgetsid(STDIN_FILENO);
    return session != -1 && session == ::getsid(0);
}

int signal_number(typed_lines::signal s)
{
    switch (s) {
    case typed_lines::signal::interrupt: return SIGINT;
    case typed_lines::signal::quit: return SIGQUIT;
    case typed_lines::signal::suspend: return SIGTSTP;
    }
    return SIGTSTP;
}

}  // namespace

// The terminal device in the key mode: the port the wait's steps use, and
// everything the key terminal holds for one wait.
struct key_terminal::device final : terminal_port {
    explicit device(kept_between_waits& k) : kept(k) {}

    kept_between_waits& kept;
    int tty = -1;
    termios found{};
    termios key_mode{};
    // The signals the program had blocked before the wait: let in only
    // while it waits for input, the only place a stop is taken.
    sigset_t program_mask{};
    struct sigaction previous_actions[std::size(handled_signals)]{};
    bool handling[std::size(handled_signals)]{};
    std::string reports_on;       // switched on again after a stop
    bool open = false;            // switched, and not yet put back
    bool reports_switched = false;
    bool lost_to_a_stop = false;  // found when put back
    decoder_setup setup{};

    // A stop is taken up here: once continued, the key mode is on again
    // before the next byte is read.
    arrival read(held_bytes& into, int timeout_ms) override
    {
        for (;;) {
            if (saved.stopped) {
                saved.stopped = 0;
                std::size_t line_mode_bytes = 0;
                if (!switch_on(line_mode_bytes))
                    return arrival::failed;
                into.expect_line_mode(line_mode_bytes);
            }
            unsigned char chunk[4096];
            waiting_read got = read_when_ready(tty, chunk, sizeof chunk, timeout_ms, &program_mask);
            switch (got.outcome) {
            case waiting_read::bytes: into.receive(std::span(chunk, got.size)); return arrival::bytes;
            case waiting_read::quiet: return arrival::quiet;
            case waiting_read::interrupted: continue;
            case waiting_read::ended:
            case waiting_read::failed: return arrival::failed;
            }
            return arrival::failed;
        }
    }
    clock::time_point now() const override { return clock::now(); }
    void write(std::string_view text) override { write_fully(tty, text.data(), text.size()); }
    void switch_key_reports(std::string_view on, std::string_view off) override
    {
        sigset_t before = block_every_signal();
        reports_on = on;
        std::size_t size = std::min(off.size(), sizeof saved.reports_off - 1);
        std::memcpy(saved.reports_off, off.data(), size);
        saved.reports_off[size] = '\0';
        write(on);
        sigprocmask(SIG_SETMASK, &before, nullptr);
    }
    std::size_t pending() override { return bytes_pending(tty); }
    bool lost() const override { return !saved.switched; }
    bool restore() override
    {
        block_every_signal();
        bool was_switched = saved.switched;
        termios now;
        bool restored =
            put_back_found_mode() && (!was_switched || (tcgetattr(tty, &now) == 0 && is_found_mode(found, now)));
        remove_handlers();
        saved.reports_off[0] = '\0';
        saved.stopped = 0;
        sigprocmask(SIG_SETMASK, &program_mask, nullptr);
        return restored;
    }

    // The key mode and the key reports on, in the foreground. Called with
    // the handlers in place and only SIGTSTP blocked, so that a job kept
    // waiting for the foreground can still be ended (kill sends SIGTERM,
    // then SIGCONT); the switch itself runs with every signal but SIGTTOU
    // and SIGTTIN blocked, so no handler finds it half done. Gives how many
    // bytes typed before the wait the terminal holds, already echoed and
    // translated by the line mode.
    bool switch_on(std::size_t& line_mode_bytes)
    {
        if (!in_the_foreground(tty))
            return false;
        sigset_t before = block_all_but_job_control();
        termios counting = key_mode;
        // What the terminal holds when the line editing goes is what was
        // typed before the wait. Counted with the echo and the translation
        // still on, it can hold no byte that missed them; a byte arriving
        // in the instant before they go is then at worst echoed twice,
        // never left untranslated.
        counting.c_lflag = found.c_lflag & ~ICANON;
        counting.c_iflag = found.c_iflag;
        // TCSANOW: TCSAFLUSH would throw away the line-mode bytes.
        bool done = tcsetattr(tty, TCSANOW, &counting) == 0;
        std::size_t waiting = done ? bytes_pending(tty) : 0;
        done = done && tcsetattr(tty, TCSANOW, &key_mode) == 0;
        if (done) {
            saved.switched = 1;
            write(reports_on);
            line_mode_bytes = waiting;
        } else {
            tcsetattr(tty, TCSANOW, &found);
        }
        sigprocmask(SIG_SETMASK, &before, nullptr);
        return done;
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
};

key_terminal::key_terminal(kept_between_waits& kept) : device_(std::make_unique<device>(kept))
{
    device& d = *device_;
    d.tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (d.tty < 0)
        return;
    if (tcgetattr(d.tty, &d.found) != 0) {
        ::close(d.tty);
        d.tty = -1;
        return;
    }
    // A signal arriving between the switch and the handlers must find the
    // handlers ready, so they come first, with what they read in place
    // before them.
    saved.tty = d.tty;
    saved.found = d.found;
    saved.reports_off[0] = '\0';
    saved.stopped = 0;
    d.key_mode = key_mode_of(d.found);
    d.program_mask = block_all_but_job_control();
    d.install_handlers();
    // The wait runs with SIGTSTP blocked but while it waits for input, so
    // that a stop always finds it where it looks for a continue.
    sigset_t during = d.program_mask;
    sigaddset(&during, SIGTSTP);
    sigprocmask(SIG_SETMASK, &during, nullptr);
    std::size_t line_mode_bytes = 0;
    if (!d.switch_on(line_mode_bytes)) {
        block_every_signal();
        d.remove_handlers();
        sigprocmask(SIG_SETMASK, &d.program_mask, nullptr);
        ::close(d.tty);
        d.tty = -1;
        return;
    }
    d.open = true;
    kept.held.expect_line_mode(line_mode_bytes);
    d.setup = {d.found.c_cc[VERASE]};
#ifdef TIOCGDEV
    // /dev/tty names no device of its own; the terminal behind it does
    // (Linux only, which alone has the virtual consoles).
    unsigned int device_number = 0;
    if (::ioctl(d.tty, TIOCGDEV, &device_number) == 0)
        d.setup.linux_console = is_linux_console(major(device_number), minor(device_number));
#endif
}

key_terminal::~key_terminal()
{
    put_back();
    if (device_->tty >= 0)
        ::close(device_->tty);
}

key_terminal::operator bool() const
{
    return device_->open;
}

void key_terminal::find_key_reports()
{
    device& d = *device_;
    if (d.open && !d.kept.reports)
        d.kept.reports = ask_for_key_reports(d, d.kept.held, d.setup);
}

key_reports key_terminal::reports() const
{
    return device_->kept.reports ? device_->kept.reports->reports : key_reports::plain;
}

std::string key_terminal::terminal_name() const
{
    return device_->kept.reports ? device_->kept.reports->terminal : "";
}

// The keys are read with the reports found switched on, and the switch
// back switches them off.
key_code key_terminal::next_key()
{
    device& d = *device_;
    if (!d.open)
        return {-1, -1};
    if (!d.reports_switched && d.kept.reports) {
        d.switch_key_reports(d.kept.reports->on, d.kept.reports->off);
        d.setup.kitty_protocol = d.kept.reports->reports == key_reports::kitty;
        d.reports_switched = true;
    }
    return wait_for_key(d, d.kept.held, d.setup);
}

bool key_terminal::put_back()
{
    device& d = *device_;
    if (!d.open)
        return true;
    d.open = false;
    d.lost_to_a_stop = d.lost();
    return switch_back(d, d.kept.held);
}

// The spare keys go to the next prompt, as if typed there, the line mode's
// signal characters among them sending their signals (to the process
// group, as the terminal sends them). When standard input is something
// else, they stay for the next wait.
void key_terminal::hand_on(line_source& to)
{
    device& d = *device_;
    if (d.kept.held.empty() || d.tty < 0 || d.lost_to_a_stop || !standard_input_is_the_terminal())
        return;
    typed_lines typed = take_spare_keys(d.kept.held, d.reports_switched && reports() != key_reports::plain, d.setup,
                                        discipline_of(d.found));
    write_fully(d.tty, typed.echo.data(), typed.echo.size());
    to.hand_on(std::move(typed.reads));
    for (typed_lines::signal s : typed.signals)
        ::kill(0, signal_number(s));
}

}  // namespace terminal
