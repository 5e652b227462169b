#include "terminal/keys/key_session.h"

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

#include "terminal/input/line_source.h"
#include "terminal/input/waiting_read_posix.h"
#include "terminal/keys/key_decoder.h"
#include "terminal/keys/key_mode_posix.h"
#include "terminal/keys/line_editing.h"
#include "terminal/keys/terminal_port.h"
#include "terminal/keys/wait_loop.h"
#include "terminal/output/output.h"

namespace terminal {

namespace {

// The terminal device, in the key mode, as the wait's steps use it. A stop
// during the wait (the found mode put back) is taken up by the read: once
// continued, the key mode is on again before the next byte is read.
class terminal_device final : public terminal_port {
public:
    explicit terminal_device(int tty) : tty_(tty) {}

    arrival read(wait_bytes& into, int timeout_ms) override
    {
        for (;;) {
            std::size_t line_mode_bytes = 0;
            switch (resume_key_mode(line_mode_bytes)) {
            case resumption::nothing: break;
            case resumption::resumed: into.expect_line_mode(line_mode_bytes); break;
            case resumption::failed: return arrival::failed;
            }
            // A stop is taken only while the wait waits for input.
            unsigned char chunk[4096];
            waiting_read got = read_when_ready(tty_, chunk, sizeof chunk, timeout_ms, &signals_while_waiting());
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
    void write(std::string_view text) override { write_fully(tty_, text.data(), text.size()); }
    void switch_key_reports(const char* on, const char* off) override { terminal::switch_key_reports(on, off); }
    std::size_t pending() override { return bytes_pending(tty_); }
    bool in_key_mode() const override { return terminal::in_key_mode(); }
    bool leave_key_mode() override { return terminal::leave_key_mode(); }

private:
    int tty_;
};

// What the waits have read and not handed on; kept from one session to the
// next when it is not handed on.
wait_bytes held;
// What the query round found, once per run.
std::optional<report_switches> found_reports;

// Standard input is the terminal the wait reads, the controlling terminal
// (/dev/tty itself names no device of its own to compare with).
bool standard_input_is_the_terminal()
{
    pid_t session = ::tcgetsid(STDIN_FILENO);
    return session != -1 && session == ::getsid(0);
}

// The line mode found, in the words of what it does with keys.
line_discipline discipline_of(const termios& mode)
{
    auto on = [](tcflag_t flags, tcflag_t flag) { return (flags & flag) != 0; };
    auto character = [&](int which) {
        cc_t c = mode.c_cc[which];
        return static_cast<unsigned char>(c == _POSIX_VDISABLE ? 0 : c);
    };
    line_discipline d;
    d.editing = on(mode.c_lflag, ICANON);
    d.echo = on(mode.c_lflag, ECHO);
    d.echo_erase = on(mode.c_lflag, ECHOE);
    d.echo_kill = on(mode.c_lflag, ECHOK);
#ifdef ECHOKE
    d.echo_kill_erase = on(mode.c_lflag, ECHOKE);
#endif
    d.echo_newline = on(mode.c_lflag, ECHONL);
    d.signals = on(mode.c_lflag, ISIG);
    d.extensions = on(mode.c_lflag, IEXTEN);
    d.keep_on_signal = on(mode.c_lflag, NOFLSH);
    d.cr_to_nl = on(mode.c_iflag, ICRNL);
    d.nl_to_cr = on(mode.c_iflag, INLCR);
    d.ignore_cr = on(mode.c_iflag, IGNCR);
    d.strip = on(mode.c_iflag, ISTRIP);
    d.flow_control = on(mode.c_iflag, IXON);
#ifdef IUTF8
    d.utf8 = on(mode.c_iflag, IUTF8);
#endif
    d.erase = character(VERASE);
    d.kill = character(VKILL);
    d.end_of_file = character(VEOF);
    d.end_of_line = character(VEOL);
    d.interrupt = character(VINTR);
    d.quit = character(VQUIT);
    d.suspend = character(VSUSP);
    d.start = character(VSTART);
    d.stop = character(VSTOP);
#ifdef VWERASE
    d.word_erase = character(VWERASE);
#endif
#ifdef VLNEXT
    d.literal_next = character(VLNEXT);
#endif
#ifdef VREPRINT
    d.reprint = character(VREPRINT);
#endif
#ifdef VEOL2
    d.end_of_line_2 = character(VEOL2);
#endif
    return d;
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

struct key_session::platform {
    int tty = -1;              // the terminal device, open while the session is
    bool in_key_mode = false;       // switched, and not yet closed
    bool reports_switched = false;  // the reports found, switched on by next_key
    bool lost = false;              // a stop left the terminal to another job for good
    decoder_setup setup{};
    std::optional<terminal_device> device;
};

key_session::key_session() : platform_(std::make_unique<platform>())
{
    platform& p = *platform_;
    p.tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (p.tty < 0)
        return;
    std::size_t line_mode_bytes = 0;
    if (!enter_key_mode(p.tty, line_mode_bytes)) {
        ::close(p.tty);
        p.tty = -1;
        return;
    }
    p.in_key_mode = true;
    held.expect_line_mode(line_mode_bytes);
    p.setup = {mode_found().c_cc[VERASE]};
    p.device.emplace(p.tty);
}

key_session::~key_session()
{
    close();
    if (platform_->tty >= 0)
        ::close(platform_->tty);
}

key_session::operator bool() const
{
    return platform_->in_key_mode;
}

void key_session::find_key_reports()
{
    platform& p = *platform_;
    if (p.in_key_mode && !found_reports)
        found_reports = ask_for_key_reports(*p.device, held, p.setup);
}

key_reports key_session::reports() const
{
    return found_reports ? found_reports->reports : key_reports::plain;
}

std::string key_session::terminal_name() const
{
    return found_reports ? found_reports->terminal : "";
}

// The keys are read with the reports found switched on, and the switch
// back switches them off.
key_code key_session::next_key()
{
    platform& p = *platform_;
    if (!p.in_key_mode)
        return {-1, -1};
    if (!p.reports_switched && found_reports) {
        p.device->switch_key_reports(found_reports->on.c_str(), found_reports->off.c_str());
        p.setup.kitty_protocol = found_reports->reports == key_reports::kitty;
        p.reports_switched = true;
    }
    return wait_for_key(*p.device, held, p.setup);
}

bool key_session::close()
{
    platform& p = *platform_;
    if (!p.in_key_mode)
        return true;
    p.in_key_mode = false;
    p.lost = !p.device->in_key_mode();
    return switch_back(*p.device, held);
}

// The spare keys go to the next prompt, as if typed there, the line mode's
// signal characters among them sending their signals (to the process
// group, as the terminal sends them). When standard input is something
// else, they stay for the next session.
void key_session::hand_on(line_source& to)
{
    platform& p = *platform_;
    if (held.empty() || p.tty < 0 || p.lost || !standard_input_is_the_terminal())
        return;
    typed_lines typed = take_spare_keys(held, p.reports_switched && reports() != key_reports::plain, p.setup,
                                   discipline_of(mode_found()));
    write_fully(p.tty, typed.echo.data(), typed.echo.size());
    to.hand_on(std::move(typed.reads));
    for (typed_lines::signal s : typed.signals)
        ::kill(0, signal_number(s));
}

}  // namespace terminal
