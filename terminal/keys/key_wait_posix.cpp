#include "terminal/keys/key_wait.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "terminal/input/line_source.h"
#include "terminal/keys/key_decoder.h"
#include "terminal/keys/key_reports_posix.h"
#include "terminal/keys/raw_session.h"
#include "terminal/keys/terminal_answers.h"
#include "terminal/keys/typed_ahead_posix.h"
#include "terminal/keys/wait_loop.h"
#include "terminal/keys/wait_mode_posix.h"
#include "terminal/output/output.h"

namespace terminal {

namespace {

// The terminal device as the wait's byte source.
class terminal_device final : public byte_source {
public:
    explicit terminal_device(int tty) : tty_(tty) {}

    arrival read(wait_bytes& into, int timeout_ms) override
    {
        for (;;) {
            pollfd ready{tty_, POLLIN, 0};
            int events = ::poll(&ready, 1, timeout_ms);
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

private:
    int tty_;
};

// What the wait has read and not handed on; kept from one wait to the next
// when standard input is not the terminal, since nothing reads it between.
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
    if (held.empty())
        held.expect_line_mode(typed_before);
    t.setup = {t.found.c_cc[VERASE]};
    terminal_device source(t.tty);
    t.reports = &find_key_reports(t.tty, source, held, t.setup);
    t.setup.kitty_protocol = t.reports->reports == key_reports::kitty;
    return t;
}

// Takes whatever the terminal holds now, without waiting.
void take_what_is_waiting(int tty)
{
    terminal_device source(tty);
    while (source.read(held, 0) == byte_source::arrival::bytes) {
    }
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
// translated, edited and echoed as it would have. When standard input is
// something else, they stay for the next wait.
void hand_on_typed_ahead(int tty, const termios& found, const decoder_setup& setup, key_reports reports)
{
    if (held.empty() || !standard_input_is_the_terminal())
        return;
    wait_bytes::parts typed = typed_beyond(held, reports != key_reports::plain, setup);
    auto rest = std::span(reinterpret_cast<const unsigned char*>(typed.rest.data()), typed.rest.size());
    typed_ahead text = as_line_mode_would_take(rest, found);
    write_fully(tty, text.echo.data(), text.echo.size());
    input.type_ahead(typed.line_mode.data(), typed.line_mode.size());
    input.type_ahead(text.line.data(), text.line.size());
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

bool close_raw_session()
{
    // Keys typed right behind the deciding one go to the next prompt. What
    // arrives up to the switch back is in the terminal unechoed and
    // untranslated, so it is taken before the switch, and once more after
    // it, for the bytes of the instant between: back in the line mode,
    // those are handed over first and whole; a line typed after them is
    // the line mode's own.
    take_what_is_waiting(session.tty);
    bool restored = leave_wait_mode();
    terminal_device(session.tty).read(held, 0);
    if (restored)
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
