#include "terminal/key_reports.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include "terminal/output.h"
#include "terminal/terminal_answers.h"

namespace terminal {

namespace {

using clock = std::chrono::steady_clock;

// Disambiguated escape codes (1), alternate keys (4) so that the US key of
// another layout is known, and all keys as escape codes (8); not event
// types (2), since releases must never count as presses.
constexpr char kitty_on[] = "\x1b[>13u";
constexpr char kitty_off[] = "\x1b[<u";
// modifyOtherKeys level 2, meta sends Escape, and the keypad in application
// mode (so Ctrl with a keypad operator is told apart); each is asked for
// first, to be put back as it was.
constexpr char xterm_on[] = "\x1b[>4;2m\x1b[?1036h\x1b[?66h";
constexpr int meta_sends_escape = 1036;
constexpr int application_keypad = 66;

struct answers {
    bool kitty = false;
    int terminal_id = -1;
    bool xterm_version = false;
    int modify_other_keys = -1;
    int meta_sends_escape = 0;   // 1 set, 2 reset, 0 not known
    int application_keypad = 0;
};

void hand_on(const unsigned char* bytes, std::size_t count, std::span<unsigned char> typed, std::size_t& typed_size)
{
    std::size_t room = typed.size() - typed_size;
    std::size_t kept = count < room ? count : room;
    std::memcpy(typed.data() + typed_size, bytes, kept);
    typed_size += kept;
}

// Sends `queries`, ending with a primary attributes request, and reads until
// its answer or the time is up.
answers exchange(int tty, const char* queries, const decoder_setup& setup, std::span<unsigned char> typed,
                 std::size_t& typed_size)
{
    answers got;
    write_fully(tty, queries, std::strlen(queries));
    auto deadline = clock::now() + std::chrono::milliseconds(answer_timeout_ms);
    unsigned char pending[256];
    std::size_t size = 0;
    bool quiet = false;  // the time is up: what is pending is all there will be
    for (;;) {
        while (size > 0) {
            std::span<const unsigned char> bytes(pending, size);
            terminal_answer a = parse_answer(bytes);
            if (a.kind == terminal_answer::need_more && !quiet)
                break;
            std::size_t taken = a.length;
            if (a.kind == terminal_answer::need_more || a.kind == terminal_answer::not_an_answer) {
                // A key typed while the answers were awaited: handed on whole.
                decoded key = decode(bytes, !quiet, setup);
                if (key.kind == decoded::need_more && !quiet)
                    break;
                taken = key.kind == decoded::need_more ? size : key.length;
                hand_on(pending, taken, typed, typed_size);
            }
            switch (a.kind) {
            case terminal_answer::kitty_flags: got.kitty = true; break;
            case terminal_answer::secondary_attributes: got.terminal_id = a.value; break;
            case terminal_answer::version: got.xterm_version = a.xterm_version; break;
            case terminal_answer::modify_other_keys: got.modify_other_keys = a.value; break;
            case terminal_answer::mode_report:
                if (a.value == meta_sends_escape)
                    got.meta_sends_escape = a.state;
                if (a.value == application_keypad)
                    got.application_keypad = a.state;
                break;
            case terminal_answer::primary_attributes:
                // Answers come in order, so whatever follows is typed.
                hand_on(pending + taken, size - taken, typed, typed_size);
                return got;
            default: break;
            }
            std::memmove(pending, pending + taken, size - taken);
            size -= taken;
        }
        if (quiet)
            return got;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        pollfd ready{tty, POLLIN, 0};
        int events = left > 0 && size < sizeof pending ? ::poll(&ready, 1, static_cast<int>(left)) : 0;
        if (events < 0 && errno == EINTR)
            continue;
        ssize_t got_bytes = events > 0 ? ::read(tty, pending + size, sizeof pending - size) : 0;
        if (got_bytes > 0)
            size += static_cast<std::size_t>(got_bytes);
        else
            quiet = true;
    }
}

}  // namespace

const report_switches& find_key_reports(int tty, const decoder_setup& setup, std::span<unsigned char> typed,
                                        std::size_t& size)
{
    static report_switches found{key_reports::plain, "", ""};
    static bool asked = false;
    static char xterm_off[64];
    if (asked)
        return found;
    asked = true;

    // Flags, version, secondary attributes; the primary attributes last,
    // since every terminal answers them and answers in order.
    answers first = exchange(tty, "\x1b[?u\x1b[>0q\x1b[>c\x1b[c", setup, typed, size);
    if (first.kitty) {
        found = {key_reports::kitty, kitty_on, kitty_off};
    } else if (first.xterm_version || first.terminal_id == 41) {
        // xterm (41 is its VT420 identity): ask for the settings the wait
        // changes. Without an answer, modifyOtherKeys goes back to xterm's
        // configured value and the two modes to their usual reset state.
        answers was = exchange(tty, "\x1b[?4m\x1b[?1036$p\x1b[?66$p\x1b[c", setup, typed, size);
        char level[16] = "";
        if (was.modify_other_keys >= 0)
            std::snprintf(level, sizeof level, ";%d", was.modify_other_keys);
        std::snprintf(xterm_off, sizeof xterm_off, "\x1b[>4%sm\x1b[?1036%c\x1b[?66%c", level,
                      was.meta_sends_escape == 1 ? 'h' : 'l', was.application_keypad == 1 ? 'h' : 'l');
        found = {key_reports::modified_keys, xterm_on, xterm_off};
    }
    return found;
}

}  // namespace terminal
