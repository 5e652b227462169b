#include "terminal/keys/port/key_terminal.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>
#include <sys/ioctl.h>
#include <unistd.h>

#include "terminal/keys/port/controlling_terminal_posix.h"
#include "terminal/keys/port/key_mode_posix.h"
#include "terminal/keys/port/key_terminal_state.h"
#include "terminal/keys/port/mode_switch_posix.h"
#include "terminal/keys/port/wait_signals_posix.h"
#include "terminal/keys/wait/wait_loop.h"
#include "terminal/output/output.h"
#include "terminal/ready_posix.h"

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
// back is told on standard error as it happens (controlling_terminal), and
// the program ends after the wait; when there is none (under cron or
// setsid), the wait simply has no key. This is the system's side alone:
// what the keys are, and what the line mode makes of those a reader takes,
// is decided by the pure parts (wait_loop, spare_keys, line_discipline)
// and done here.

namespace terminal {

namespace {

namespace device_of = controlling_terminal;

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

constexpr char switching_on[] = "passar o terminal ao modo de tecla";
constexpr char giving_back[] = "devolver o terminal ao modo em que estava";

// The signals the wait takes over, for as long as it holds the terminal:
// its handlers in place, SIGTSTP blocked but while the wait waits for
// input, so that a stop always finds it where it looks for a continue, and
// the mask the program had let in only there.
class signals_taken {
public:
    // A signal arriving between the switch and the handlers must find the
    // handlers ready, so they come first.
    signals_taken() : stops_held_(only(SIGTSTP)), program_mask_(stops_held_.before())
    {
        blocked_signals installing(all_but_job_control());
        handlers_.emplace();
    }
    ~signals_taken()
    {
        blocked_signals all(every_signal());
        handlers_.reset();
    }
    signals_taken(const signals_taken&) = delete;
    signals_taken& operator=(const signals_taken&) = delete;
    const sigset_t* while_waiting() const { return &program_mask_; }

private:
    blocked_signals stops_held_;
    sigset_t program_mask_;
    std::optional<wait_handlers> handlers_;
};

}  // namespace

// The terminal device as the wait's steps read and write it: the port, and
// the wait's way through the states of key_terminal_state.h, from finding
// the terminal to giving it back.
struct key_terminal::device final : terminal_port {
    explicit device(spare_keys& s) : spare(s) {}
    ~device() { restore(); }
    device(const device&) = delete;
    device& operator=(const device&) = delete;

    spare_keys& spare;
    terminal_state state = terminal_state::no_terminal;
    mode_switch switching;
    std::optional<signals_taken> signals;
    bool input_is_the_terminal = false;  // the readers of standard input take the spare keys
    decoder_setup setup{};
    bool reports_typed = false;  // the last wait's key reports were on, and not plain
    bool kept_for_the_readers = false;

    void take(terminal_event event) { state = after(state, event); }

    // The controlling terminal found and switched to the key mode.
    void take_the_terminal()
    {
        if (device_of::opened() < 0)
            return;
        if (!switching.find(device_of::fd())) {
            device_of::fail("ler o modo do terminal", errno);
            return;
        }
        take(terminal_event::found);
        input_is_the_terminal = device_of::is_standard_input();
        signals.emplace();
        std::optional<std::size_t> line_mode_bytes = switch_on();
        if (!line_mode_bytes) {
            restore();
            return;
        }
        spare.bytes().expect_line_mode(*line_mode_bytes);
        setup = {switching.found().c_cc[VERASE]};
#if defined(PAYROLL_FINDS_THE_CONSOLE)
        // /dev/tty names no device of its own; the terminal behind it does
        // (Linux only, which alone has the virtual consoles).
        unsigned int device_number = 0;
        if (::ioctl(device_of::fd(), TIOCGDEV, &device_number) == 0)
            setup.forms.set(form_group::linux_console, is_linux_console(major(device_number), minor(device_number)));
#endif
    }

    // The key mode on, in the foreground: how many bytes typed before it the
    // terminal holds, already echoed and translated by the line mode; none
    // when it is not on. Called with the handlers in place and only SIGTSTP
    // blocked, so that a job kept waiting for the foreground can still be
    // ended (kill sends SIGTERM, then SIGCONT).
    std::optional<std::size_t> switch_on()
    {
        switch (device_of::where_the_job_is()) {
        case device_of::job::foreground: break;
        case device_of::job::background: take(terminal_event::refused); return std::nullopt;
        case device_of::job::failed:
            // Nothing was changed: the mode found is still the terminal's.
            device_of::fail(switching_on, errno);
            take(terminal_event::put_back);
            return std::nullopt;
        }
        std::optional<std::size_t> line_mode_bytes = switching.to_key_mode();
        if (!line_mode_bytes) {
            switch_failed(errno);
            return std::nullopt;
        }
        take(terminal_event::switched_on);
        return line_mode_bytes;
    }

    // A switch that failed: told, and the mode found put back, whatever
    // part of the key mode it had reached.
    void switch_failed(int error)
    {
        device_of::fail(switching_on, error);
        given_back_or_not(switching.undo());
    }

    void given_back_or_not(int error)
    {
        if (error != 0)
            device_of::fail(giving_back, error, device_of::how_to_get_it_back);
        take(error == 0 ? terminal_event::put_back : terminal_event::put_back_failed);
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

    arrival read(held_bytes& into, int timeout_ms) override { return read_from(device_of::fd(), into, timeout_ms); }

    // The terminal through `fd`: the device the wait opened, or standard
    // input, which is the same terminal when a reader goes on typing there.
    // A stop is taken up here: once continued, the key mode is on again
    // before the next byte is read. An interruption takes nothing from the
    // time to wait.
    arrival read_from(int fd, held_bytes& into, int timeout_ms)
    {
        auto due = now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            if (device_of::failed())
                return arrival::failed;
            if (saved.stopped) {
                take_up_a_stop();
                if (state != terminal_state::put_back_by_stop)
                    return arrival::failed;
                std::optional<std::size_t> line_mode_bytes = switch_on();
                if (!line_mode_bytes)
                    return arrival::failed;
                into.expect_line_mode(*line_mode_bytes);
            }
            unsigned char chunk[4096];
            int left = timeout_ms < 0 ? -1 : milliseconds_until(due);
            // Given back, the program's own handlers and mask are in force:
            // the wait takes the terminal's last bytes with them.
            const sigset_t* mask = signals ? signals->while_waiting() : nullptr;
            waiting_read got = read_when_ready(fd, chunk, sizeof chunk, left, mask);
            switch (got.outcome) {
            case waiting_read::bytes: into.receive(std::span(chunk, got.size)); return arrival::bytes;
            case waiting_read::quiet: return arrival::quiet;
            case waiting_read::interrupted: continue;
            case waiting_read::ended: device_of::fail("ler o terminal", "o terminal foi desligado"); return arrival::failed;
            case waiting_read::failed: device_of::fail("ler o terminal", errno); return arrival::failed;
            }
            return arrival::failed;
        }
    }
    clock::time_point now() const override { return clock::now(); }
    // A query that does not go out gets no answer: the query round then
    // finds no key reports, and the wait reads the keys as they come.
    void write(std::string_view text) override { write_fully(device_of::fd(), text.data(), text.size()); }
    std::size_t pending() override { return device_of::bytes_pending(); }
    // A terminal that failed is read no more, nor kept for the readers.
    bool lost() const override { return !held_by_the_wait(state) || device_of::failed(); }

    // Exactly the mode found back, the key reports off, and the program's
    // own handlers and signal mask, the terminal no longer kept for the
    // readers; true unless the mode could not be put back. Once they are
    // back there is nothing more to do: safe to call again, and on every
    // way out of the wait.
    bool restore() noexcept override
    {
        kept_for_the_readers = false;
        if (!signals)
            return state != terminal_state::give_back_failed;
        {
            blocked_signals all(every_signal());
            if (saved.stopped)
                take_up_a_stop();
            if (state == terminal_state::key_mode)
                given_back_or_not(switching.to_found_mode());
            else if (state == terminal_state::put_back_by_stop)
                take(terminal_event::put_back);
        }
        signals.reset();
        return state != terminal_state::give_back_failed;
    }
};

key_terminal::key_terminal(spare_keys& spare) : device_(std::make_unique<device>(spare))
{
    device_->take_the_terminal();
}

key_terminal::~key_terminal() = default;

key_terminal::operator bool() const
{
    return held_by_the_wait(device_->state);
}

std::optional<report_switches> key_terminal::ask_for_key_reports()
{
    device& d = *device_;
    if (d.state != terminal_state::key_mode)
        return std::nullopt;
    return terminal::ask_for_key_reports(d, d.spare.bytes(), d.setup);
}

key_code key_terminal::next_key(const report_switches& reports)
{
    device& d = *device_;
    if (d.state == terminal_state::key_mode && !d.switching.reports_are_on()) {
        d.setup.forms.set(form_group::plain_mode, reports.reports != key_reports::kitty);
        d.reports_typed = reports.reports != key_reports::plain;
        if (!d.switching.reports_on(reports))
            d.switch_failed(last_error());
    }
    if (d.state != terminal_state::key_mode)
        return {-1, -1};
    return wait_for_key(d, d.spare.bytes(), d.setup);
}

spare_keys::terminal_found key_terminal::as_found() const
{
    const device& d = *device_;
    return {discipline_of(d.switching.found()), d.setup, d.reports_typed, d.input_is_the_terminal};
}

// The key reports go off first, and the terminal is waited for until it
// has taken that in: what it reported until then is read as the keys it
// stands for, in the key mode, and nothing it sent under them reaches the
// line mode.
bool key_terminal::take_what_keeps_coming()
{
    device& d = *device_;
    if (d.state == terminal_state::no_terminal)
        return false;
    bool answer_late = false;
    if (d.state == terminal_state::key_mode && !d.lost() && d.switching.reports_are_on()) {
        if (!d.switching.reports_off()) {
            // Reports that cannot be switched off leave the terminal to be
            // put back whole, as a way back that fails.
            d.restore();
            return false;
        }
        answer_late = !wait_until_taken(d, d.spare.bytes(), d.setup);
    }
    terminal::take_what_keeps_coming(d, d.spare.bytes(), d.setup);
    return answer_late;
}

bool key_terminal::keep()
{
    device& d = *device_;
    if (!d.input_is_the_terminal || d.lost())
        return give_back();
    d.kept_for_the_readers = true;
    return true;
}

bool key_terminal::give_back()
{
    device& d = *device_;
    if (d.state == terminal_state::no_terminal)
        return true;
    if (d.lost())
        return d.restore();
    d.kept_for_the_readers = false;
    return terminal::give_back(d, d.spare.bytes(), discipline_of(d.switching.found()));
}

bool key_terminal::release()
{
    return device_->restore();
}

bool key_terminal::kept() const
{
    return device_->kept_for_the_readers && held_by_the_wait(device_->state);
}

// A reader reads its standard input, in the key mode as in the line mode.
byte_source::arrival key_terminal::read_on(int timeout_ms)
{
    device& d = *device_;
    return d.read_from(STDIN_FILENO, d.spare.bytes(), timeout_ms);
}

bool key_terminal::failed()
{
    return controlling_terminal::failed();
}

// With every signal blocked, so that none finds the way back half gone.
void give_back_the_terminal_at_once() noexcept
{
    blocked_signals all(every_signal());
    put_back_found_mode();
}

// Shown only while the terminal is still this job's, in the foreground.
void act_on(const spare_keys::typed& typed)
{
    if (!typed.echo.empty() && controlling_terminal::fd() >= 0 && !controlling_terminal::failed() &&
        !controlling_terminal::show_in_the_foreground(typed.echo))
        controlling_terminal::fail("mostrar no terminal as teclas digitadas", errno, program_finishes);
    if (typed.signal)
        ::kill(0, signal_number(*typed.signal));
}

}  // namespace terminal
