#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <variant>

#include "terminal/keys/decoding/key_table.h"
#include "terminal/keys/decoding/terminal_forms.h"

namespace terminal {

// A terminal's answer: to one of the queries the key wait sends to learn
// how the terminal can report keys, or a report that no key sends, which
// nobody here asked for (asked for by another program, or one the wait
// gave up on).
struct terminal_answer {
    enum form {
        kitty_flags,           // CSI ? flags u: the kitty keyboard protocol is spoken
        primary_attributes,    // CSI ? ... c: answered last, so every other answer is in
        secondary_attributes,  // CSI > id ; version ; ... c
        version,               // DCS > | text ST
        modify_other_keys,     // CSI > 4 ; value m
        mode_report,           // CSI ? mode ; state $ y
        cursor_position,       // CSI row ; column R, on another row than the first
        other_report,          // any other CSI with a private marker (? > < =)
    } kind;
    int value;  // the flags, the terminal id, the modifyOtherKeys level, the mode
    int state;  // of a mode: 1 set, 2 reset, 0 unknown
    // Of a version: the name and version the terminal gives itself, within
    // the bytes decoded.
    std::span<const unsigned char> text;
};

// What the bytes a terminal sent begin with: a key press, an answer (to a
// query, or a report no key sends), bytes that are neither (a character of
// another alphabet, a sequence of no key of the table), skipped whole, or
// the start of one of these whose end has not come yet. Each kind carries
// its own fields and no others.

// A key press, and the bytes it took.
struct pressed {
    std::size_t length;
    key_press key;
    // The bytes have the form of a key report (CSI code ; modifiers u, CSI
    // 27 ; modifiers ; code ~): in its plain mode the terminal would have
    // sent the characters typed instead.
    bool key_report = false;
    // Of a key report: the character the key types (of any alphabet, in the
    // layout in use, with Shift and Caps Lock), or 0 for a key that types
    // none, or none without Ctrl.
    char32_t text = 0;
};

// An answer, and the bytes it took.
struct answered {
    std::size_t length;
    terminal_answer reply;
};

// Bytes that are no key and no answer, taken whole: among them the key
// reports of keys the table has not (a modifier key alone, a letter of
// another alphabet), with the character they type, if any.
struct skipped {
    std::size_t length;
    bool key_report = false;
    char32_t text = 0;
};

// The bytes are the start of a key or an answer whose end has not come.
struct cut_short {
    // They begin an answer (ESC [ ?, ESC [ >, ESC P >, which no key sends),
    // awaited for as long as a terminal has to answer rather than the
    // Escape timeout.
    bool answer_begun = false;
};

using decoded = std::variant<cut_short, pressed, answered, skipped>;

// The bytes a unit takes: none while it is cut short.
std::size_t length_of(const decoded& unit);

// What the decoder must know of the terminal.
struct decoder_setup {
    unsigned char erase;  // the byte the Backspace key sends (the terminal's erase character)
    // The forms of the terminal's own that are read, as the caller found
    // the terminal: the Linux console by its device, the kitty protocol by
    // the terminal's answers.
    form_groups forms = usual_forms;
};

// The one grammar of what a terminal sends, keys and answers alike: the
// escape, CSI, SS3 and DCS forms are framed here and nowhere else, in their
// 7-bit forms (ESC [, ESC O, ESC P) and, as a terminal that reads a
// character a byte may send its answers, their 8-bit ones (0x9B, 0x8F,
// 0x90, ended by 0x9C).
// `more_may_come` is false once the terminal has been quiet long enough
// that what has come is all there is (an Escape on its own is the Escape
// key), or an answer's time is up: then nothing needs more, and the start
// of an answer that never ended is keys. Answers are those of
// terminal_answer, each up to `longest_answer` bytes: the wait's own, and
// the reports no key sends.
decoded decode(std::span<const unsigned char> bytes, bool more_may_come, const decoder_setup& setup);

// Longer than any answer a terminal gives to those queries (the longest is
// a version, such as XTerm(379) or a build's date and hash).
inline constexpr std::size_t longest_answer = 256;
// Longer than any key's sequence: what has come of one cut short this long
// is dropped rather than awaited further, and what follows read on its own;
// one that came whole with its final byte is dropped whole.
inline constexpr std::size_t longest_sequence = 32;

}  // namespace terminal
