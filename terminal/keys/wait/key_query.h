#pragma once

#include <string>

#include "terminal/keys/typed_ahead/held_bytes.h"
#include "terminal/keys/decoding/key_decoder.h"
#include "terminal/keys/wait/terminal_port.h"

namespace terminal {

// How the terminal reports keys during the wait.
enum class key_reports {
    plain,          // characters and the usual escape sequences
    kitty,          // the kitty keyboard protocol: every key as CSI code u
    modified_keys,  // xterm's modifyOtherKeys, also passed on by tmux
    console,        // the Windows console's key events, with scan codes
};

// What switches a terminal's reports on for the wait, and off again.
struct report_switches {
    key_reports reports = key_reports::plain;
    std::string on;
    std::string off;
    std::string terminal;  // the name and version the terminal gave itself, if any
};

// The query round: asks the terminal `tty` (in the key mode) for the kitty
// protocol's flags, its version and its device attributes, and xterm for
// the settings the wait changes, and takes whatever answers before the
// primary attributes, or within the time to answer. Everything that
// arrives meanwhile stays in `bytes`, for the wait to take: keys typed
// ahead, and the answers, which it drops.
report_switches ask_for_key_reports(terminal_port& tty, held_bytes& bytes, const decoder_setup& setup);

// Waits until the terminal has taken in what was written to it: asks for
// the primary attributes and reads up to their answer. A terminal encodes
// a key as it stands when the key is pressed, and sends its answers in
// the order it takes in what it is sent, so that the keys before the
// answer are all it sent before it took in what came before the query
// (the key reports' switch off: those keys may be reports), and the keys
// after it are sent as what came before says. Everything read stays in
// `bytes`, the answer among it, to be dropped. False when the answer did
// not come within the time to answer: it is then awaited among the keys.
bool wait_until_taken(terminal_port& tty, held_bytes& bytes, const decoder_setup& setup);

}  // namespace terminal
