#include "terminal/key_wait.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "terminal/key_decoder.h"
#include "terminal/key_reports.h"
#include "terminal/line_source.h"
#include "terminal/output.h"
#include "terminal/terminal_answers.h"
#include "terminal/typed_ahead.h"
#include "terminal/wait_mode.h"

namespace terminal {

namespace {

enum class arrival { byte, quiet, failed };

// One byte, and only one: bytes after the key stay with the terminal for
// whatever reads it next.
arrival read_byte(int tty, int timeout_ms, unsigned char& byte)
{
    for (;;) {
        pollfd ready{tty, POLLIN, 0};
        int events = ::poll(&ready, 1, timeout_ms);
        if (events < 0 && errno == EINTR)
            continue;
        if (events == 0)
            return arrival::quiet;
        if (events < 0)
            return arrival::failed;
        ssize_t got = ::read(tty, &byte, 1);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        return got == 1 ? arrival::byte : arrival::failed;
    }
}

// Bytes read from the terminal and not yet decoded: keys typed while the
// terminal's answers were awaited, or right behind the key that ended a wait.
unsigned char typed[256];
std::size_t typed_size = 0;
// How many of them, from the first, were typed before the wait began: the
// line mode has already echoed them and translated their line ends.
std::size_t typed_in_line_mode = 0;

void drop_typed(std::size_t count)
{
    typed_size -= count;
    std::memmove(typed, typed + count, typed_size);
    typed_in_line_mode -= count < typed_in_line_mode ? count : typed_in_line_mode;
}

// An answer longer than the bytes kept: its introducer stays, so that the
// rest is still known for an answer, and the middle goes.
void drop_answer_middle()
{
    typed_size = answer_introducer_size;
}

// Reads until the bytes make up a key with a code; -1 when the terminal
// cannot be read. Answers of the terminal that arrive during the wait,
// however late or long, are dropped whole; one cut short waits for its end
// for as long as the terminal is given to answer at all.
key_code wait_for_key(int tty, const decoder_setup& setup)
{
    bool more_may_come = true;
    for (;;) {
        std::span<const unsigned char> bytes(typed, typed_size);
        terminal_answer answer = parse_answer(bytes);
        if (is_whole_answer(answer)) {
            drop_typed(answer.length);
            continue;
        }
        bool cut_answer = is_cut_answer(bytes);
        if (cut_answer && !more_may_come) {
            drop_typed(typed_size);  // its end never came: nothing in it is a key
            more_may_come = true;
            continue;
        }
        decoded got = cut_answer ? decoded{decoded::need_more, 0, {}} : decode(bytes, more_may_come, setup);
        if (got.kind == decoded::need_more && typed_size == sizeof typed && cut_answer) {
            drop_answer_middle();
            continue;
        }
        if (got.kind == decoded::need_more && typed_size < sizeof typed) {
            int timeout_ms = typed_size == 0 ? -1 : cut_answer ? answer_timeout_ms : escape_timeout_ms;
            arrival a = read_byte(tty, timeout_ms, typed[typed_size]);
            if (a == arrival::failed)
                return {-1, -1};
            if (a == arrival::byte)
                typed_size++;
            more_may_come = a == arrival::byte;
            continue;
        }
        if (got.kind == decoded::need_more)
            got = {decoded::skip, typed_size, {}};  // longer than any key sends
        drop_typed(got.length);
        more_may_come = true;
        if (got.kind == decoded::press) {
            key_code code = code_of(got.key.which, got.key.modifiers, got.key.caps_lock);
            if (code.exists())
                return code;
        }
    }
}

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
    if (!enter_wait_mode(t.tty, t.found)) {
        ::close(t.tty);
        t.tty = -1;
        return t;
    }
    int waiting = 0;
    if (typed_size == 0 && ::ioctl(t.tty, FIONREAD, &waiting) == 0 && waiting > 0)
        typed_in_line_mode = static_cast<std::size_t>(waiting);
    t.setup = {t.found.c_cc[VERASE]};
    t.reports = &find_key_reports(t.tty, t.setup, typed, typed_size);
    return t;
}

// Everything the terminal has received and the wait has not read yet: in
// the line mode it would arrive untranslated and without its echo.
void take_what_is_waiting(int tty)
{
    while (typed_size < sizeof typed) {
        pollfd ready{tty, POLLIN, 0};
        if (::poll(&ready, 1, 0) <= 0)
            return;
        ssize_t got = ::read(tty, typed + typed_size, sizeof typed - typed_size);
        if (got <= 0)
            return;
        typed_size += static_cast<std::size_t>(got);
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
// translated, edited and echoed as it would have (what the terminal sent
// as key reports, as the characters they type). Late answers of the
// terminal among them are dropped. When standard input is something else,
// they stay for the next wait.
void hand_on_typed_ahead(int tty, const termios& found, const decoder_setup& setup, key_reports reports)
{
    if (typed_size == 0 || !standard_input_is_the_terminal())
        return;
    std::string raw;
    for (std::size_t at = typed_in_line_mode; at < typed_size;) {
        std::span<const unsigned char> rest(typed + at, typed_size - at);
        terminal_answer answer = parse_answer(rest);
        if (is_whole_answer(answer))
            at += answer.length;
        else if (is_cut_answer(rest))
            at = typed_size;
        else
            raw += static_cast<char>(typed[at++]);
    }
    if (reports != key_reports::plain)
        raw = text_typed_by(std::span(reinterpret_cast<const unsigned char*>(raw.data()), raw.size()), setup);
    typed_ahead text = as_line_mode_would_take(
        std::span(reinterpret_cast<const unsigned char*>(raw.data()), raw.size()), found);
    write_fully(tty, text.echo.data(), text.echo.size());
    input.type_ahead(reinterpret_cast<const char*>(typed), typed_in_line_mode);
    input.type_ahead(text.line.data(), text.line.size());
    typed_size = 0;
    typed_in_line_mode = 0;
}

}  // namespace

key_code wait_for_one_key()
{
    open_terminal t = open_for_wait();
    if (t.tty < 0)
        return {-1, -1};
    switch_key_reports(t.reports->on, t.reports->off);
    key_code code = wait_for_key(t.tty, t.setup);
    take_what_is_waiting(t.tty);
    bool restored = leave_wait_mode();
    if (restored)
        hand_on_typed_ahead(t.tty, t.found, t.setup, t.reports->reports);
    ::close(t.tty);
    return restored ? code : key_code{-1, -1};
}

key_reports terminal_key_reports()
{
    open_terminal t = open_for_wait();
    if (t.tty < 0)
        return key_reports::plain;
    leave_wait_mode();
    ::close(t.tty);
    return t.reports->reports;
}

}  // namespace terminal
