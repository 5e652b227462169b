#pragma once

#include <span>
#include <string>

#include "terminal/keys/decoding/key_decoder.h"
#include "terminal/keys/decoding/key_table.h"

namespace terminal {

// What a terminal sends for a key in its plain mode, its key reports off,
// as xterm and the terminals that follow it send it and the line mode
// stores it: the character the key types, in UTF-8; Ctrl with a letter or
// one of @ [ \ ] ^ _ as its control character (the ones the line mode
// edits with and signals by), Ctrl with 2 to 8 as the control characters
// they stand for, with another key the key's own character; Alt as an
// Escape in front; Enter, Tab, Escape and Space as their bytes, Backspace
// as the erase character (and with Ctrl as the other of DEL and Ctrl+H),
// Shift+Tab as CSI Z; the cursor and editing keys and the F keys as their
// CSI and SS3 sequences, their modifiers in xterm's parameter (CSI 1 ; 5 A
// for Ctrl+Up). `text` is the character the terminal said the key types
// (kitty's report of a letter of another layout, or with Caps Lock), 0 to
// take the key's own in the US layout.
std::string plain_mode_bytes(const key_press& press, char32_t text, unsigned char erase);

// What the bytes `sent`, which decode took as `unit` while the terminal's
// key reports were on, would have been in its plain mode: a key as
// plain_mode_bytes gives it, a key report of no key of the table as the
// character it types (a letter of another alphabet) or nothing (a
// modifier key alone, Pause), and anything else as it is.
std::string text_typed_by(const decoded& unit, std::span<const unsigned char> sent, const decoder_setup& setup);

// A character in UTF-8.
std::string utf8_of(char32_t c);

}  // namespace terminal
