#pragma once

#include <optional>

#include "terminal/keys/decoding/key_table.h"

namespace terminal {

// One key event as the Windows console reports it (KEY_EVENT_RECORD), in
// plain numbers so that the translation is the same on every platform.
struct key_event {
    bool key_down;
    unsigned short virtual_key;
    unsigned short scan_code;
    unsigned long control_state;  // the console's modifier and lock bits
    char16_t character;           // what the key typed in the current layout; 0 for none
};

// The console's control_state bits.
namespace console_state {
inline constexpr unsigned long right_alt = 0x0001;
inline constexpr unsigned long left_alt = 0x0002;
inline constexpr unsigned long right_ctrl = 0x0004;
inline constexpr unsigned long left_ctrl = 0x0008;
inline constexpr unsigned long shift = 0x0010;
inline constexpr unsigned long num_lock = 0x0020;
inline constexpr unsigned long caps_lock = 0x0080;
inline constexpr unsigned long enhanced_key = 0x0100;
}  // namespace console_state

// The key of the table a key event presses, known by its scan code (the
// key's place on the keyboard, whatever the layout), with the modifiers
// held. Nothing for releases, modifiers and lock keys alone, Pause, Print
// Screen, the logo and menu keys and keys a US keyboard lacks. The keypad
// follows Num Lock; AltGr (right Alt with left Ctrl) counts as Alt; a letter
// without modifiers is the letter it typed, so that Caps Lock and the
// layout apply.
std::optional<key_press> press_of(const key_event& event);

}  // namespace terminal
