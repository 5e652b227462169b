#include "terminal/keys/wait/key_query.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "terminal/bytes.h"
#include "terminal/keys/decoding/key_decoder.h"
#include "terminal/keys/wait/wait_loop.h"

namespace terminal {

namespace {

// What a terminal answered to the queries of the query round.
struct answers {
    bool in_time = false;  // the primary attributes came within the time to answer
    bool kitty = false;
    int terminal_id = -1;
    std::string version;  // the text of the version answer: XTerm(379), kitty(0.26.5), tmux 3.3a
    int modify_other_keys = -1;
    int meta_sends_escape = 0;  // 1 set, 2 reset, 0 not known
    int application_keypad = 0;
};

// Disambiguated escape codes (1), alternate keys (4) so that the US key of
// another layout is known, and all keys as escape codes (8); not event
// types (2), since releases must never count as presses.
constexpr char kitty_on[] = "\x1b[>13u";
constexpr char kitty_off[] = "\x1b[<u";
// modifyOtherKeys level 2, meta sends Escape, and the keypad in application
// mode (so Ctrl with a keypad operator is told apart); each is asked for
// first, to be put back as it was.
constexpr char xterm_on[] = "\x1b[>4;2m\x1b[?1036h\x1b[?66h";
constexpr char tmux_on[] = "\x1b[>4;2m";
constexpr char tmux_off[] = "\x1b[>4m";
constexpr int meta_sends_escape = 1036;
constexpr int application_keypad = 66;

void record(answers& got, const terminal_answer& a)
{
    switch (a.kind) {
    case terminal_answer::kitty_flags: got.kitty = true; break;
    case terminal_answer::secondary_attributes: got.terminal_id = a.value; break;
    case terminal_answer::version: got.version = text_of(a.text); break;
    case terminal_answer::modify_other_keys: got.modify_other_keys = a.value; break;
    case terminal_answer::mode_report:
        if (a.value == meta_sends_escape)
            got.meta_sends_escape = a.state;
        if (a.value == application_keypad)
            got.application_keypad = a.state;
        break;
    default: break;
    }
}

// Reads the answers to queries already sent, up to the answer to the
// primary attributes request (which every terminal gives, and gives last),
// or until the time to answer is up: then the answers still to come are
// awaited among the keys, to be dropped as they come. The held bytes from
// `from` on are looked at; `from` ends after what was looked at. Primary
// attributes that begin before `asked_at` answer an earlier request.
answers read_answers(byte_source& source, held_bytes& bytes, std::size_t& from, const decoder_setup& setup,
                     std::size_t asked_at)
{
    answers got;
    auto deadline = source.now() + std::chrono::milliseconds(answer_timeout_ms);
    bool quiet = false;  // the time is up: what has come is all there will be
    for (;;) {
        while (from < bytes.size()) {
            decoded unit = decode(bytes.held().subspan(from), !quiet, setup);
            if (std::holds_alternative<cut_short>(unit))
                break;
            std::size_t at = from;
            from += length_of(unit);
            if (const auto* a = std::get_if<answered>(&unit)) {
                if (a->reply.kind == terminal_answer::primary_attributes && at >= asked_at) {
                    got.in_time = true;
                    return got;
                }
                record(got, a->reply);
            }
        }
        if (quiet) {
            bytes.await_late_answers();
            return got;
        }
        int left = source.milliseconds_until(deadline);
        if (left == 0 || source.read(bytes, left) != byte_source::arrival::bytes)
            quiet = true;
    }
}

// The queries go between a save and a restore of the cursor (ESC 7, ESC 8),
// which every terminal understands: one that takes a query for something
// else leaves no trace. st reads the flags query CSI ? u as "restore the
// cursor", which would otherwise move it to the top of the screen.
answers exchange(terminal_port& tty, const char* queries, held_bytes& bytes, std::size_t& from,
                 const decoder_setup& setup)
{
    // An answer typed or pasted at the prompt before, among the line-mode
    // bytes, answers none of these.
    std::size_t asked_at = bytes.size_with_line_mode_ahead();
    tty.write(std::string("\x1b" "7") + queries + "\x1b" "8");
    return read_answers(tty, bytes, from, setup, asked_at);
}

}  // namespace

report_switches ask_for_key_reports(terminal_port& tty, held_bytes& bytes, const decoder_setup& setup)
{
    // Flags, version, secondary attributes; the primary attributes last,
    // since every terminal answers them and answers in order.
    std::size_t from = 0;
    answers first = exchange(tty, "\x1b[?u\x1b[>0q\x1b[>c\x1b[c", bytes, from, setup);
    if (first.kitty)
        return {key_reports::kitty, kitty_on, kitty_off, first.version};
    if (first.version.starts_with("XTerm(") || first.terminal_id == 41) {
        // xterm (41 is its VT420 identity): ask for the settings the wait
        // changes. Without an answer, modifyOtherKeys goes back to xterm's
        // configured value and the two modes to their usual reset state.
        answers was = exchange(tty, "\x1b[?4m\x1b[?1036$p\x1b[?66$p\x1b[c", bytes, from, setup);
        char off[64];
        char level[16] = "";
        if (was.modify_other_keys >= 0)
            std::snprintf(level, sizeof level, ";%d", was.modify_other_keys);
        std::snprintf(off, sizeof off, "\x1b[>4%sm\x1b[?1036%c\x1b[?66%c", level,
                      was.meta_sends_escape == 1 ? 'h' : 'l', was.application_keypad == 1 ? 'h' : 'l');
        return {key_reports::modified_keys, xterm_on, off, first.version};
    }
    if (first.version.starts_with("tmux ")) {
        // tmux passes modified keys on as xterm does, when its
        // extended-keys option is on and the program asks for them; with
        // the option off it goes on sending the usual keys. Putting back
        // means tmux's own default, since it does not say what it has.
        return {key_reports::modified_keys, tmux_on, tmux_off, first.version};
    }
    return {key_reports::plain, "", "", first.version};
}

// Read from the first byte held, so that a key the held bytes end inside
// is read whole. Answers to earlier queries still to come would be taken
// for this one's: the terminal is not asked then, since the readers keep
// the key mode for those answers, and take what it sends meanwhile as keys.
bool wait_until_taken(terminal_port& tty, held_bytes& bytes, const decoder_setup& setup)
{
    if (bytes.awaits_late_answers())
        return true;
    std::size_t asked_at = bytes.size_with_line_mode_ahead();
    std::size_t from = 0;
    tty.write("\x1b[c");
    return read_answers(tty, bytes, from, setup, asked_at).in_time;
}

}  // namespace terminal
