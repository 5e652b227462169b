#pragma once

#include "terminal/keys/typed_ahead/held_bytes.h"
#include "terminal/keys/decoding/key_decoder.h"
#include "terminal/keys/decoding/key_table.h"
#include "terminal/keys/typed_ahead/line_discipline.h"
#include "terminal/keys/wait/terminal_port.h"

namespace terminal {

// Reads from `source` into `bytes` until they make up a key with a code,
// and takes it; {-1, -1} when the source cannot be read. Answers of the
// terminal, however late or long, are dropped whole; one cut short is
// awaited for as long as the terminal is given to answer at all.
key_code wait_for_key(byte_source& source, held_bytes& bytes, const decoder_setup& setup);

// The switch back out of the key mode, in its two steps, after the key
// reports are off (key_query's wait_until_taken); between them getch may
// keep the terminal in the key mode for the readers instead. First the
// spare keys the terminal still sends are taken, unechoed and
// untranslated, for as long as they keep coming (and no longer than
// `longest_switch_back_ms`), a key that a read cut short (decoded as
// `setup` says) given as long as the rest of an escape sequence has to
// come. A terminal the wait no longer holds (lost to a stop, or failed) is
// not read.
void take_what_keeps_coming(terminal_port& tty, held_bytes& bytes, const decoder_setup& setup);

// Then the mode is put back, and the terminal read once more when it then
// holds bytes. Those came in the instant of the switch: back in the line
// mode, what came before it comes out first and whole as one read, raw and
// unechoed, and is taken as keys typed. When none had come, the line mode
// gives a line typed after the switch, already echoed, translated and
// edited; the two are told apart by the line end (in `mode`) that only the
// line mode's own line ends with, so that the line is taken as the line
// mode took it and not shown twice. A terminal lost meanwhile is not read.
// False when the mode could not be put back.
bool give_back(terminal_port& tty, held_bytes& bytes, const line_discipline& mode);

// Both steps.
bool switch_back(terminal_port& tty, held_bytes& bytes, const decoder_setup& setup, const line_discipline& mode);

// How long the terminal must be quiet after an Escape before it counts as
// the Escape key rather than the start of a key's sequence.
inline constexpr int escape_timeout_ms = 25;
// How long a terminal has to answer before it counts as answering nothing.
inline constexpr int answer_timeout_ms = 1000;
// How long answers that did not come within the time to answer are still
// awaited, from the query on (a terminal across a link with a round trip
// of over a second, or a serial line): the terminal stays in the key mode
// for them while a reader waits, so that they are dropped unseen. Longer
// than any such link takes, and short enough that a terminal that answers
// nothing soon leaves the prompts to the line mode.
inline constexpr int late_answers_ms = 5000;
// How long the switch back takes what the terminal still sends, keys typed
// right behind the deciding one: as long as a terminal has to answer, and
// no longer, so that one that never stops sending cannot hold it.
inline constexpr int longest_switch_back_ms = answer_timeout_ms;

}  // namespace terminal
