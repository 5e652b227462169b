#pragma once

#include <cstddef>
#include <span>

namespace terminal {

// A terminal's answer to one of the queries the key wait sends to learn how
// the terminal can report keys.
struct terminal_answer {
    enum {
        kitty_flags,           // CSI ? flags u: the kitty keyboard protocol is spoken
        primary_attributes,    // CSI ? ... c: answered last, so every other answer is in
        secondary_attributes,  // CSI > id ; version ; ... c
        version,               // DCS > | name(version) ST
        modify_other_keys,     // CSI > 4 ; value m
        mode_report,           // CSI ? mode ; state $ y
        not_an_answer,         // the bytes are something else, such as a key
        need_more,             // the start of an answer, cut short so far
    } kind;
    std::size_t length;
    int value;                 // the flags, the terminal id, the modifyOtherKeys level, the mode
    int state;                 // of a mode: 1 set, 2 reset, 0 unknown
    bool xterm_version;        // a version answer naming XTerm
};

// Only the answers to the queries the key wait sends are recognised, each
// up to `longest_answer` bytes: `need_more` lasts until the answer's final
// byte, and bytes that run on past the limit are no answer.
terminal_answer parse_answer(std::span<const unsigned char> bytes);
bool is_whole_answer(const terminal_answer& a);

// Longer than any answer a terminal gives to those queries (the longest is
// a version, such as XTerm(379) or a build's date and hash).
inline constexpr std::size_t longest_answer = 256;

// The bytes begin ESC [ ?, ESC [ > or ESC P >, as every answer does and no
// key does: they are awaited as an answer, up to the answer timeout from
// their first byte. (Alt+Shift+P sends ESC P, and a key typed right after
// it may follow in the same packet: ESC P and a digit is no answer.)
bool begins_answer(std::span<const unsigned char> bytes);

}  // namespace terminal
