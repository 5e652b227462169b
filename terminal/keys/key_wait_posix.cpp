#include "terminal/keys/key_wait.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "terminal/input/line_source.h"
#include "terminal/keys/key_decoder.h"
#include "terminal/keys/key_reports_posix.h"
#include "terminal/keys/line_editing.h"
#include "terminal/keys/raw_session.h"
#include "terminal/keys/terminal_answers.h"
#include "terminal/keys/wait_loop.h"
#include "terminal/keys/wait_mode_posix.h"
#include "terminal/output/output.h"

namespace terminal {

namespace {

// The terminal device as the wait's byte source. A stop during the wait
// (the wait mode put back) is taken up here: once continued, the wait mode
// is on again before the next byte is read.
class terminal_device final : public byte_source {
public:
    explicit terminal_device(int tty) : tty_(tty) {}

    arrival read(wait_bytes& into, int timeout_ms) override
    {
        for (;;) {
            std::size_t typed_before = 0;
            switch (resume_wait_mode(typed_before)) {
            case resumption::nothing: break;
            case resumption::resumed: into.expect_line_mode(typed_before); break;
            case resumption::failed: return arrival::failed;
            }
            int events = wait_for_input(tty_, timeout_ms);
            if (events < 0 && errno == EINTR)
                continue;
            if (events == 0)
                return arrival::quiet;
            if (events < 0)
                return arrival::failed;
            unsigned char chunk[4096];
            ssize_t got = ::read(tty_, chunk, sizeof chunk);
            if (got < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (got <= 0)
                return arrival::failed;
            into.receive(std::span(chunk, static_cast<std::size_t>(got)));
            return arrival::bytes;
        }
    }

    clock::time_point now() const override { return clock::now(); }

private:
    int tty_;
};

// What the wait has read and not handed on; kept from one wait to the next
// when it is not handed on.
wait_bytes held;

// The terminal device in the wait's mode, with what the wait needs to know
// of it.
struct open_terminal {
    int tty;  // -1 when there is none or its mode cannot be switched
    termios found;
    decoder_setup setup;
    const report_switches* reports;
};

open_terminal open_for_wait()
{
    open_terminal t{::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC), {}, {}, nullptr};
    if (t.tty < 0)
        return t;
    std::size_t typed_before = 0;
    if (!enter_wait_mode(t.tty, t.found, typed_before)) {
        ::close(t.tty);
        t.tty = -1;
        return t;
    }
    held.expect_line_mode(typed_before);
    t.setup = {t.found.c_cc[VERASE]};
    terminal_device source(t.tty);
    t.reports = &find_key_reports(t.tty, source, held, t.setup);
    t.setup.kitty_protocol = t.reports->reports == key_reports::kitty;
    return t;
}

// Takes whatever the terminal holds now, without waiting; a terminal that
// goes on sending is given no longer than `longest_switch_back_ms`.
void take_what_is_waiting(int tty)
{
    terminal_device source(tty);
    auto due = source.now() + std::chrono::milliseconds(longest_switch_back_ms);
    while (source.now() < due && source.read(held, 0) == byte_source::arrival::bytes) {
    }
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

// Standard input is the terminal the wait reads, the controlling terminal
// (/dev/tty itself names no device of its own to compare with).
bool standard_input_is_the_terminal()
{
    pid_t session = ::tcgetsid(STDIN_FILENO);
    return session != -1 && session == ::getsid(0);
}

// Keys typed beyond the one that decided go to the next prompt, as if typed
// there: those typed before the wait as the line mode took them, the rest
// translated, edited and echoed as it would have, its signal characters
// sending their signals (to the process group, as the terminal sends them).
// When standard input is something else, they stay for the next wait.
void hand_on_typed_ahead(int tty, const termios& found, const decoder_setup& setup, key_reports reports)
{
    if (held.empty() || !standard_input_is_the_terminal())
        return;
    typed_lines typed = typed_beyond(held, reports != key_reports::plain, setup, discipline_of(found));
    write_fully(tty, typed.echo.data(), typed.echo.size());
    input.hand_on(std::move(typed.reads));
    for (typed_lines::signal s : typed.signals)
        ::kill(0, signal_number(s));
}

// The terminal of the wait under way.
open_terminal session{-1, {}, {}, nullptr};

// What the terminal said when asked how it reports keys.
const report_switches* found_reports()
{
    open_terminal t = open_for_wait();
    if (t.tty < 0)
        return nullptr;
    leave_wait_mode();
    ::close(t.tty);
    return t.reports;
}

}  // namespace

bool open_raw_session()
{
    session = open_for_wait();
    if (session.tty < 0)
        return false;
    switch_key_reports(session.reports->on, session.reports->off);
    return true;
}

key_code next_key()
{
    terminal_device source(session.tty);
    return wait_for_key(source, held, session.setup);
}

bool close_raw_session(bool hand_on)
{
    // A job that a stop left out of the wait mode, and that could not
    // switch it on again (orphaned, or not to be stopped), has the terminal
    // no more: nothing is read from it or written to it.
    if (!in_key_mode()) {
        bool restored = leave_wait_mode();
        ::close(session.tty);
        session.tty = -1;
        return restored;
    }
    // Keys typed right behind the deciding one go to the next prompt. What
    // arrives up to the switch back is in the terminal unechoed and
    // untranslated, so it is taken before the switch. Bytes that came in
    // the instant after the last look are taken once more after it: back in
    // the line mode, those are handed over first and whole. When none had
    // come, nothing is read then, since a line typed after the switch is
    // the line mode's own.
    take_what_is_waiting(session.tty);
    int arrived = 0;
    if (::ioctl(session.tty, FIONREAD, &arrived) != 0)
        arrived = 0;
    bool restored = leave_wait_mode();
    if (arrived > 0)
        terminal_device(session.tty).read(held, 0);
    if (restored && hand_on)
        hand_on_typed_ahead(session.tty, session.found, session.setup, session.reports->reports);
    ::close(session.tty);
    session.tty = -1;
    return restored;
}

key_reports terminal_key_reports()
{
    const report_switches* found = found_reports();
    return found ? found->reports : key_reports::plain;
}

std::string terminal_name()
{
    const report_switches* found = found_reports();
    return found ? found->terminal : "";
}

}  // namespace terminal
