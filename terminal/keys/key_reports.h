#pragma once

#include <cstddef>
#include <string>

#include "terminal/keys/byte_source.h"
#include "terminal/keys/key_decoder.h"
#include "terminal/keys/terminal_port.h"
#include "terminal/keys/wait_bytes.h"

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
report_switches ask_for_key_reports(terminal_port& tty, wait_bytes& bytes, const decoder_setup& setup);

// What a terminal answered to the queries of the query round.
struct answers {
    bool kitty = false;
    int terminal_id = -1;
    bool xterm_version = false;
    std::string version;  // the text of the version answer: XTerm(379), kitty(0.26.5), tmux 3.3a
    int modify_other_keys = -1;
    int meta_sends_escape = 0;  // 1 set, 2 reset, 0 not known
    int application_keypad = 0;
};

// Reads the answers to queries already sent, up to the answer to the
// primary attributes request (which every terminal gives, and gives last),
// or until the time to answer is up. The held bytes from `from` on are
// looked at; `from` ends after what was looked at.
answers read_answers(byte_source& source, wait_bytes& bytes, std::size_t& from, const decoder_setup& setup);

}  // namespace terminal
