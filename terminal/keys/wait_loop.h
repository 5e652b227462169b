#pragma once

#include "terminal/keys/held_bytes.h"
#include "terminal/keys/key_decoder.h"
#include "terminal/keys/key_table.h"
#include "terminal/keys/terminal_port.h"

namespace terminal {

// Reads from `source` into `bytes` until they make up a key with a code,
// and takes it; {-1, -1} when the source cannot be read. Answers of the
// terminal, however late or long, are dropped whole; one cut short is
// awaited for as long as the terminal is given to answer at all.
key_code wait_for_key(byte_source& source, held_bytes& bytes, const decoder_setup& setup);

// The switch back out of the key mode: takes the spare keys the terminal
// still sends, unechoed and untranslated, for as long as they keep coming
// (and no longer than `longest_switch_back_ms`), a key that a read cut
// short (decoded as `setup` says) given as long as the rest of an escape
// sequence has to come; switches back, and reads once more when the
// terminal then holds bytes: those came in the instant before the switch,
// and back in the line mode they come out first and whole. When none had
// come, nothing is read then, since a line typed after the switch is the
// line mode's own. A terminal the wait no longer holds (lost to a stop, or
// failed) is neither read nor written. False when the mode could not be
// put back.
bool switch_back(terminal_port& tty, held_bytes& bytes, const decoder_setup& setup);

// How long the terminal must be quiet after an Escape before it counts as
// the Escape key rather than the start of a key's sequence.
inline constexpr int escape_timeout_ms = 25;
// How long a terminal has to answer before it counts as answering nothing.
inline constexpr int answer_timeout_ms = 1000;
// How long the switch back takes what the terminal still sends, keys typed
// right behind the deciding one: as long as a terminal has to answer, and
// no longer, so that one that never stops sending cannot hold it.
inline constexpr int longest_switch_back_ms = answer_timeout_ms;

}  // namespace terminal
