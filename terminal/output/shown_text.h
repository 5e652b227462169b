#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace terminal {

// Bytes that came in from outside (a name from a script, keys typed ahead,
// the name a terminal gives itself) and are written back to a terminal.
// Every control character but the tab would act on the terminal: ESC and
// CSI begin sequences that move the cursor, clear the screen, retitle the
// window, write the clipboard or make the terminal answer as if keys were
// typed; CR overwrites the line. So each is shown in a visible form instead:
// the 7-bit ones as a caret and a letter, as the terminal's own echo shows
// them (ESC as ^[, CR as ^M, DEL as ^?), and the 8-bit ones (C1, 0x80 to
// 0x9F) as cat -v shows them, M- and the caret form of the 7-bit control
// they stand for (CSI, 0x9B, as M-^[). The form names the control, not how
// it was encoded: U+009B written in UTF-8 shows as the byte 0x9B does at
// an 8-bit terminal, one M-^[ for the one control.
//
// Which bytes are C1 controls depends on how the terminal reads the bytes
// of 128 and above. A UTF-8 terminal reads U+0080 to U+009F as C1 controls,
// and some take a byte 0x80 to 0x9F that is no part of a whole character
// for one too; every other character, accented capitals included, is
// text. A terminal that reads a character a byte obeys those bytes
// wherever they are, also inside what would be a UTF-8 character (the
// second byte of Û, C3 9B, is CSI there), and a console's code page may
// make only some of them controls, or none.
struct charset {
    bool utf8;
    // Of a character a byte: bit k set when the byte 0x80 + k is a C1
    // control.
    std::uint32_t c1_bytes;
};
inline constexpr charset utf8_charset{true, 0};
inline constexpr charset eight_bit_charset{false, 0xffffffffu};

// How many bytes the first character of `bytes` takes, as the terminal
// reads it: a whole UTF-8 character, or one byte that begins none (or, at
// a character-a-byte terminal, any byte). 0 when `bytes` may be the start
// of a UTF-8 character still being typed (`more_may_come`); without more
// to come, such a start is bytes of no character.
std::size_t character_length(std::span<const unsigned char> bytes, const charset& set, bool more_may_come);

// The shown form of one character as character_length found it, and the
// columns it takes (a character of several bytes one, a caret form two, a
// C1 form four; a tab is the caller's to place).
void append_shown_character(std::string& shown, std::span<const unsigned char> character, const charset& set);
int shown_columns(std::span<const unsigned char> character, const charset& set);

// The shown form of a whole text.
void append_shown(std::string& shown, std::string_view text, const charset& set);

}  // namespace terminal
