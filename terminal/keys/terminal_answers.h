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
        device_string,         // DCS digits ... ST: a report of settings, nobody's key
        not_an_answer,         // the bytes are something else, such as a key
        need_more,             // the start of an answer, cut short so far
    } kind;
    std::size_t length;
    int value;                 // the flags, the terminal id, the modifyOtherKeys level, the mode
    int state;                 // of a mode: 1 set, 2 reset, 0 unknown
    bool xterm_version;        // a version answer naming XTerm
};

// Answers are recognised however long they are: `need_more` lasts until
// the answer's final byte.
terminal_answer parse_answer(std::span<const unsigned char> bytes);
bool is_whole_answer(const terminal_answer& a);

// The bytes begin ESC [ ?, ESC [ >, ESC P > or ESC P and a digit, as every
// answer does and no key does: what follows is an answer, however it goes
// on. (Alt+Shift+P sends ESC P too, but is never followed at once by the >
// or the digit.)
bool begins_answer(std::span<const unsigned char> bytes);
inline constexpr std::size_t answer_introducer_size = 3;
// The bytes begin an answer whose end has not arrived yet.
bool is_cut_answer(std::span<const unsigned char> bytes);

}  // namespace terminal
