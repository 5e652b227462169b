#include "terminal/keys/port/key_terminal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "terminal/ready_posix.h"
#include "terminal/keys/decoding/key_decoder.h"
#include "terminal/keys/port/key_mode_posix.h"
#include "terminal/keys/port/key_terminal_state.h"
#include "terminal/keys/wait/terminal_port.h"
#include "terminal/keys/wait/wait_loop.h"
#include "terminal/keys/port/wait_signals_posix.h"
#include "terminal/output/output.h"

// Linux alone names the device behind /dev/tty (TIOCGDEV), the one way to
// know the Linux console; the portable build does without it.
#if defined(TIOCGDEV) && !defined(PAYROLL_PORTABLE)
#define PAYROLL_FINDS_THE_CONSOLE
#include <sys/sysmacros.h>
#endif

// Only the foreground job may switch the terminal: a program in the
// background is stopped first, as job control stops a background job that
// changes its terminal, and switches once it is brought to the foreground.
// While the terminal is in the key mode, every signal that ends or stops
// the process, the program's own faults among them, puts the found mode
// back first (wait_signals_posix); a signal the program was started
// ignoring stays ignored. After a stop, the next read switches the key mode
// on again. Nothing typed is thrown away by any switch.
//
// A terminal that is there but cannot be opened, switched, read or given
// back is told on standard error as it happens, and the program ends
// after the wait; when there is none (under cron or setsid), the wait
// simply has no key. This is the system's side alone: what the keys are,
// and what the line mode makes of those a reader takes, is decided by the
// pure parts (wait_loop, spare_keys, line_discipline) and done here.

namespace terminal {

namespace {

// Opening a terminal can block (a modem line waiting for its carrier), and
// a signal may then interrupt it; setting its mode runs with the signals the
// wait handles blocked, so an interruption there is unlikely. Neither is a
// failure.
int open_terminal()
{
    for (;;) {
        int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

// The terminal device, opened by the first wait that finds it and kept
// until the program ends: the waits read and switch it, and the readers
// of standard input show it the spare keys they take.
class terminal_descriptor {
public:
    constexpr terminal_descriptor() = default;
    ~terminal_descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    terminal_descriptor(const terminal_descriptor&) = delete;
    terminal_descriptor& operator=(const terminal_descriptor&) = delete;
    void take(int fd) { fd_ = fd; }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};
terminal_descriptor terminal_device;

// Where the process group stands at the terminal.
enum class job { foreground, background, failed };

// The process group is the terminal's foreground job. One in the background
// asks to change the terminal as such a job would (setting the mode it
// already has, which changes nothing), and job control stops it until it is
// brought to the foreground; an orphaned one is refused at once (EIO). One
// that cannot be stopped that way (SIGTTOU ignored or blocked) gets
// through, and must leave the terminal alone. A terminal that cannot say
// whose it is (hung up) is a failure, and so is one that refuses the change
// while still answering that it is the program's.
job where_the_job_is(int tty)
{
    const pid_t own = getpgrp();
    pid_t foreground = tcgetpgrp(tty);
    if (foreground == own)
        return job::foreground;
    if (foreground == -1)
        return job::failed;
    termios now;
    if (tcgetattr(tty, &now) != 0)
        return job::failed;
    if (!set_mode(tty, now)) {
        int error = errno;
        foreground = tcgetpgrp(tty);
        errno = error;
        return error == EIO && foreground != -1 && foreground != own ? job::background : job::failed;
    }
    foreground = tcgetpgrp(tty);
    if (foreground == -1)
        return job::failed;
    return foreground == own ? job::foreground : job::background;
}

std::size_t bytes_pending(int tty)
{
    int waiting = 0;
    return ::ioctl(tty, FIONREAD, &waiting) == 0 && waiting > 0 ? static_cast<std::size_t>(waiting) : 0;
}

// Standard input is the terminal the wait reads, the controlling terminal
// (/dev/tty itself names no device of its own to compare with): only the
// controlling terminal tells its foreground job.
bool standard_input_is_the_terminal(int tty)
{
    pid_t foreground = ::tcgetpgrp(STDIN_FILENO);
    return foreground != -1 && foreground == ::tcgetpgrp(tty);
}

int signal_number(typed_lines::signal s)
{
    switch (s) {
    case typed_lines::signal::interrupt: return SIGINT;
    case typed_lines::signal::quit: return SIGQUIT;
    case typed_lines::signal::suspend: return SIGTSTP;
    case typed_lines::signal::status:
#if defined(SIGINFO)
        return SIGINFO;
#else
        return 0;  // no status character where there is no SIGINFO: nothing is sent
#endif
    }
    return 0;
}

constexpr char the_program_ends[] = "; o programa termina aqui.";
constexpr char how_to_get_it_back[] = "; para recupera-lo, digite stty sane (ou reset).";

// Something the terminal would not do: told at once. No later wait takes
// the terminal: the program ends.
void fail(kept_between_waits& kept, const char* what, const char* reason, const char* then = the_program_ends)
{
    kept.failed = true;
    tell_failure(what, reason, then);
}

}  // namespace

// The terminal device for one wait: the port the wait's steps use, and
// everything the key terminal holds, in the order a wait goes through it:
// find the terminal, switch it on, read it, switch it back.
struct key_terminal::device final : terminal_port {
    explicit device(kept_between_waits& k) : kept(k) {}
    // put_back takes the spare keys first; any other way out of the wait
    // gives the terminal back all the same.
    ~device() { restore(); }
    device(const device&) = delete;
    device& operator=(const device&) = delete;

    kept_between_waits& kept;
    terminal_state state = terminal_state::no_terminal;
    key_reports_switch reports = key_reports_switch::off;
    int tty = -1;
    termios found{};
    termios key_mode{};
    // SIGTSTP blocked but while the wait waits for input, so that a stop
    // always finds it where it looks for a continue.
    std::optional<blocked_signals> stops_held;
    // The signals the program had blocked before the wait: let in only
    // while it waits for input, the only place a stop is taken.
    sigset_t program_mask{};
    std::optional<wait_handlers> handlers;
    std::string reports_on;  // switched on again after a stop
    // The readers of standard input take the spare keys.
    bool input_is_the_terminal = false;
    decoder_setup setup{};
    // A wait has read keys since the spare keys last learnt how it read them.
    bool waited = false;
    // Left in the key mode by the last settle, for the readers.
    bool holding = false;

    // Every change of state, and the handlers' copy with it.
    void take(terminal_event event)
    {
        state = after(state, event);
        saved.in_key_mode = state == terminal_state::key_mode;
    }

    void fail(const char* what, const char* reason, const char* then = the_program_ends)
    {
        terminal::fail(kept, what, reason, then);
    }
    void fail(const char* what, int error, const char* then = the_program_ends)
    {
        fail(what, std::strerror(error), then);
    }

    // The controlling terminal, also when standard input and output are
    // redirected. None (ENXIO under cron or setsid, ENOENT where there is
    // no /dev/tty at all) is no failure: the wait has no key to read.
    void find()
    {
        if (terminal_device.fd() < 0) {
            int fd = open_terminal();
            if (fd < 0) {
                if (errno != ENXIO && errno != ENOENT)
                    fail("abrir o terminal", errno);
                return;
            }
            terminal_device.take(fd);
        }
        int fd = terminal_device.fd();
        tty = fd;
        if (tcgetattr(fd, &found) != 0) {
            fail("ler o modo do terminal", errno);
            return;
        }
        take(terminal_event::found);
        input_is_the_terminal = standard_input_is_the_terminal(fd);
    }

    // A signal arriving between the switch and the handlers must find the
    // handlers ready, so they come first, with what they read in place
    // before them.
    void take_the_terminal()
    {
        if (state != terminal_state::found)
            return;
        saved.tty = tty;
        saved.found = found;
        saved.reports_off[0] = '\0';
        saved.stopped = 0;
        saved.stop_error = 0;
        key_mode = key_mode_of(found);
        stops_held.emplace(only(SIGTSTP));
        program_mask = stops_held->before();
        {
            blocked_signals installing(all_but_job_control());
            handlers.emplace();
        }
        std::size_t line_mode_bytes = 0;
        switch_on(line_mode_bytes);
        if (state != terminal_state::key_mode) {
            restore();
            return;
        }
        kept.spare.bytes().expect_line_mode(line_mode_bytes);
        setup = {found.c_cc[VERASE]};
#if defined(PAYROLL_FINDS_THE_CONSOLE)
        // /dev/tty names no device of its own; the terminal behind it does
        // (Linux only, which alone has the virtual consoles).
        unsigned int device_number = 0;
        if (::ioctl(tty, TIOCGDEV, &device_number) == 0)
            setup.forms.set(form_group::linux_console, is_linux_console(major(device_number), minor(device_number)));
#endif
    }

    // The key mode and the key reports on, in the foreground. Called with
    // the handlers in place and only SIGTSTP blocked, so that a job kept
    // waiting for the foreground can still be ended (kill sends SIGTERM,
    // then SIGCONT); the switch itself runs with every signal but SIGTTOU
    // and SIGTTIN blocked, so no handler finds it half done. Gives how many
    // bytes typed before the wait the terminal holds, already echoed and
    // translated by the line mode.
    void switch_on(std::size_t& line_mode_bytes)
    {
        switch (where_the_job_is(tty)) {
        case job::foreground: break;
        case job::background: take(terminal_event::refused); return;
        case job::failed:
            // Nothing was changed: the mode found is still the terminal's.
            fail("passar o terminal ao modo de tecla", errno);
            take(terminal_event::put_back);
            return;
        }
        blocked_signals switching(all_but_job_control());
        termios counting = key_mode;
        // What the terminal holds when the line editing goes is what was
        // typed before the wait. Counted with the echo and the translation
        // still on, it can hold no byte that missed them; a byte arriving
        // in the instant before they go is then at worst echoed twice,
        // never left untranslated.
        counting.c_lflag = found.c_lflag & ~ICANON;
        counting.c_iflag = found.c_iflag;
        // TCSANOW: TCSAFLUSH would throw away the line-mode bytes.
        if (!set_mode(tty, counting)) {
            switch_failed(errno);
            return;
        }
        std::size_t waiting = bytes_pending(tty);
        if (!set_mode(tty, key_mode)) {
            switch_failed(errno);
            return;
        }
        take(terminal_event::switched_on);
        if (reports == key_reports_switch::on && !write_reports_on())
            return;
        line_mode_bytes = waiting;
    }

    // The keys are read with the reports found switched on, from the first
    // key of the wait on; the way back switches them off.
    void switch_key_reports_on(const report_switches& found_reports)
    {
        blocked_signals switching(every_signal());
        reports_on = found_reports.on;
        const std::string& off = found_reports.off;
        std::size_t size = std::min(off.size(), sizeof saved.reports_off - 1);
        std::memcpy(saved.reports_off, off.data(), size);
        saved.reports_off[size] = '\0';
        reports = key_reports_switch::on;
        setup.forms.set(form_group::plain_mode, found_reports.reports != key_reports::kitty);
        write_reports_on();
    }

    bool write_reports_on()
    {
        errno = 0;
        if (write_fully(tty, reports_on.data(), reports_on.size()))
            return true;
        switch_failed(last_error());
        return false;
    }

    // A switch that failed: told, and the mode found put back, whatever
    // part of the key mode it had reached.
    void switch_failed(int error)
    {
        fail("passar o terminal ao modo de tecla", error);
        if (saved.in_key_mode)
            given_back_or_not(put_back_found_mode());
        else
            given_back_or_not(set_mode(tty, found) ? 0 : errno);
    }

    // A signal's handler (a stop's, or one after which the process went on)
    // put the mode found back, or kept why it could not: told here, once the
    // program goes on.
    void take_up_a_stop()
    {
        saved.stopped = 0;
        take(terminal_event::stopped);
        if (int error = saved.stop_error) {
            saved.stop_error = 0;
            given_back_or_not(error);
        }
    }

    void given_back_or_not(int error)
    {
        if (error != 0)
            fail("devolver o terminal ao modo em que estava", error, how_to_get_it_back);
        take(error == 0 ? terminal_event::put_back : terminal_event::put_back_failed);
    }

    // A stop is taken up here: once continued, the key mode is on again
    // before the next byte is read. An interruption takes nothing from the
    // time to wait.
    arrival read(held_bytes& into, int timeout_ms) override { return read_from(tty, into, timeout_ms); }

    // The terminal through `fd`: the device the wait opened, or standard
    // input, which is the same terminal when a reader goes on typing there.
    arrival read_from(int fd, held_bytes& into, int timeout_ms)
    {
        auto due = now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            if (kept.failed)
                return arrival::failed;
            if (saved.stopped) {
                take_up_a_stop();
                if (state != terminal_state::put_back_by_stop)
                    return arrival::failed;
                std::size_t line_mode_bytes = 0;
                switch_on(line_mode_bytes);
                if (state != terminal_state::key_mode)
                    return arrival::failed;
                into.expect_line_mode(line_mode_bytes);
            }
            unsigned char chunk[4096];
            int left = timeout_ms < 0 ? -1 : milliseconds_until(due);
            waiting_read got = read_when_ready(fd, chunk, sizeof chunk, left, &program_mask);
            switch (got.outcome) {
            case waiting_read::bytes: into.receive(std::span(chunk, got.size)); return arrival::bytes;
            case waiting_read::quiet: return arrival::quiet;
            case waiting_read::interrupted: continue;
            case waiting_read::ended: fail("ler o terminal", "o terminal foi desligado"); return arrival::failed;
            case waiting_read::failed: fail("ler o terminal", errno); return arrival::failed;
            }
            return arrival::failed;
        }
    }
    clock::time_point now() const override { return clock::now(); }
    // A query that does not go out gets no answer: the query round then
    // finds no key reports, and the wait reads the keys as they come.
    void write(std::string_view text) override { write_fully(tty, text.data(), text.size()); }
    std::size_t pending() override { return bytes_pending(tty); }
    bool lost() const override { return !held_by_the_wait(state); }

    // Exactly the mode found back, the key reports off, and the program's
    // own handlers and signal mask; true unless the mode could not be put
    // back. Once they are back there is nothing more to do: safe to call
    // again, and on every way out of the wait.
    bool restore() noexcept override
    {
        if (!handlers)
            return state != terminal_state::give_back_failed;
        {
            blocked_signals all(every_signal());
            if (saved.stopped)
                take_up_a_stop();
            if (state == terminal_state::key_mode) {
                int error = put_back_found_mode();
                termios now;
                if (error == 0 && tcgetattr(tty, &now) != 0)
                    error = errno;
                else if (error == 0 && !is_found_mode(found, now))
                    error = EIO;  // the terminal took part of the mode, not all of it
                given_back_or_not(error);
            } else if (state == terminal_state::put_back_by_stop) {
                take(terminal_event::put_back);
            }
            handlers.reset();
            saved.reports_off[0] = '\0';
        }
        stops_held.reset();
        return state != terminal_state::give_back_failed;
    }

    // The key reports off, the key mode kept for the readers. One that
    // cannot be switched off is put back whole, as a way back that fails.
    bool switch_key_reports_off()
    {
        if (reports == key_reports_switch::off)
            return true;
        blocked_signals switching(every_signal());
        errno = 0;
        if (!write_fully(tty, saved.reports_off, std::strlen(saved.reports_off)))
            return restore();
        saved.reports_off[0] = '\0';
        reports = key_reports_switch::off;
        return true;
    }

    // The readers are to go on typing a line the keys began, or answers
    // the query round gave up on are still to come: the terminal stays in
    // the key mode for them, when it is standard input.
    bool holds_for_the_readers() const
    {
        if (!input_is_the_terminal || !held_by_the_wait(state))
            return false;
        const held_bytes& bytes = kept.spare.bytes();
        return kept.spare.end_inside_a_line() || (bytes.awaits_late_answers() && now() < kept.late_answers_due);
    }

    // What the readers are to make of the spare keys: the terminal's line
    // mode, and how the keys were sent.
    spare_keys::terminal_found as_found() const
    {
        bool reports_typed = reports == key_reports_switch::on && kept.reports->reports != key_reports::plain;
        return {discipline_of(found), setup, reports_typed, input_is_the_terminal};
    }
};

key_terminal::key_terminal(kept_between_waits& kept) : device_(std::make_unique<device>(kept))
{
    device_->find();
    device_->take_the_terminal();
}

key_terminal::~key_terminal() = default;

key_terminal::operator bool() const
{
    return held_by_the_wait(device_->state);
}

void key_terminal::find_key_reports()
{
    device& d = *device_;
    if (d.state != terminal_state::key_mode || d.kept.reports)
        return;
    d.kept.reports = ask_for_key_reports(d, d.kept.spare.bytes(), d.setup);
    if (d.kept.spare.bytes().awaits_late_answers())
        d.kept.late_answers_due = d.now() + std::chrono::milliseconds(late_answers_ms);
}

key_reports key_terminal::reports() const
{
    return device_->kept.reports ? device_->kept.reports->reports : key_reports::plain;
}

std::string key_terminal::terminal_name() const
{
    return device_->kept.reports ? device_->kept.reports->terminal : "";
}

key_code key_terminal::next_key()
{
    device& d = *device_;
    if (d.state == terminal_state::key_mode && d.reports == key_reports_switch::off && d.kept.reports)
        d.switch_key_reports_on(*d.kept.reports);
    if (d.state != terminal_state::key_mode)
        return {-1, -1};
    d.waited = true;
    return wait_for_key(d, d.kept.spare.bytes(), d.setup);
}

bool key_terminal::settle()
{
    device& d = *device_;
    if (d.state == terminal_state::no_terminal)
        return true;
    // Learnt while the reports the keys came in are still on.
    if (d.waited)
        d.kept.spare.found(d.as_found());
    d.waited = false;
    held_bytes& bytes = d.kept.spare.bytes();
    take_what_keeps_coming(d, bytes, d.setup);
    d.holding = !d.lost() && d.holds_for_the_readers();
    if (d.holding)
        return d.switch_key_reports_off();
    if (d.lost())
        return d.restore();
    return terminal::give_back(d, bytes, discipline_of(d.found));
}

bool key_terminal::held() const
{
    return device_->holding && held_by_the_wait(device_->state);
}

// A reader reads its standard input, in the key mode as in the line mode.
byte_source::arrival key_terminal::read_on(int timeout_ms)
{
    device& d = *device_;
    return d.read_from(STDIN_FILENO, d.kept.spare.bytes(), timeout_ms);
}

bool key_terminal::give_back()
{
    device_->holding = false;
    return device_->restore();
}

// With every signal blocked, so that none finds the way back half gone.
void give_back_the_terminal_at_once() noexcept
{
    blocked_signals all(every_signal());
    put_back_found_mode();
}

// Shown only while the terminal is still this job's, in the foreground.
void act_on(kept_between_waits& kept, const spare_keys::typed& typed)
{
    int tty = terminal_device.fd();
    if (!typed.echo.empty() && tty >= 0 && !kept.failed) {
        constexpr char what[] = "mostrar no terminal as teclas digitadas";
        const char* then = program_finishes;
        pid_t foreground = ::tcgetpgrp(tty);
        if (foreground == -1) {
            fail(kept, what, std::strerror(errno), then);
        } else if (foreground == ::getpgrp()) {
            errno = 0;
            if (!write_fully(tty, typed.echo.data(), typed.echo.size()))
                fail(kept, what, std::strerror(last_error()), then);
        }
    }
    if (typed.signal)
        ::kill(0, signal_number(*typed.signal));
}

}  // namespace terminal
