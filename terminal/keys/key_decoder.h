#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "terminal/keys/key_table.h"

namespace terminal {

// One key press as the terminal reported it.
struct key_press {
    key which;
    unsigned modifiers;  // bits of `modifier`
    bool caps_lock;
};

struct decoded {
    enum { press, need_more, skip } kind;
    std::size_t length;  // bytes taken by the press or skipped
    key_press key;       // when kind is press
};

// What the decoder must know of the terminal.
struct decoder_setup {
    unsigned char erase;  // the byte the Backspace key sends (the terminal's erase character)
    // The kitty keyboard protocol is on: CSI P is F1 there, and Delete in
    // st, which sends it in its plain mode.
    bool kitty_protocol = false;
};

// Turns the bytes a terminal sent into the first key press they hold.
// `more_may_come` is false once the terminal has been quiet long enough that
// an Escape on its own is the Escape key rather than the start of a sequence.
// Bytes that are no key of the table (a character of another alphabet, a
// report nobody asked for) come back as `skip`, whole.
decoded decode(std::span<const unsigned char> bytes, bool more_may_come, const decoder_setup& setup);

// What the bytes would have been in the terminal's plain mode: key reports
// (the kitty protocol's CSI code u, xterm's modified keys) as the
// characters they type, a key's code with no modifier or Shift alone,
// Backspace as the erase character (with Ctrl or Alt, or without such a
// code, a report types nothing); every other byte as it is, since the
// terminal sends it the same in both modes.
std::string text_typed_by(std::span<const unsigned char> bytes, const decoder_setup& setup);

}  // namespace terminal
