#include "terminal/key_wait.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "terminal/key_decoder.h"
#include "terminal/key_reports.h"
#include "terminal/output.h"
#include "terminal/terminal_answers.h"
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

void drop_typed(std::size_t count)
{
    typed_size -= count;
    std::memmove(typed, typed + count, typed_size);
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

// The terminal device in the wait's mode, its key reports found; -1 when
// there is none or its mode cannot be switched.
int open_for_wait(decoder_setup& setup, const report_switches*& reports)
{
    int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0)
        return -1;
    termios found;
    if (!enter_wait_mode(tty, found)) {
        ::close(tty);
        return -1;
    }
    setup = {found.c_cc[VERASE]};
    reports = &find_key_reports(tty, setup, typed, typed_size);
    return tty;
}

int second_code = -1;

}  // namespace

int getch()
{
    if (second_code >= 0) {
        int code = second_code;
        second_code = -1;
        return code;
    }
    cout.flush();

    decoder_setup setup;
    const report_switches* reports;
    int tty = open_for_wait(setup, reports);
    if (tty < 0)
        return -1;
    switch_key_reports(reports->on, reports->off);
    key_code code = wait_for_key(tty, setup);
    bool restored = leave_wait_mode();
    ::close(tty);
    if (!restored)
        return -1;
    if (code.first == 0)
        second_code = code.second;
    return code.first;
}

key_reports terminal_key_reports()
{
    decoder_setup setup;
    const report_switches* reports;
    int tty = open_for_wait(setup, reports);
    if (tty < 0)
        return key_reports::plain;
    leave_wait_mode();
    ::close(tty);
    return reports->reports;
}

}  // namespace terminal
