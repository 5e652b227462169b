#pragma once

#include <cstddef>
#include <string>

#include "terminal/keys/byte_source.h"
#include "terminal/keys/key_decoder.h"
#include "terminal/keys/key_wait.h"
#include "terminal/keys/wait_bytes.h"

namespace terminal {

// What switches a terminal's reports on for the wait, and off again.
struct report_switches {
    key_reports reports;
    const char* on;
    const char* off;
    std::string terminal;  // the name and version the terminal gave itself, if any
};

// Finds out, once per run, which reports the terminal `tty` (already in
// the wait's mode, and read through `source`) can give: it asks for the
// kitty protocol's flags, the terminal's version and its device attributes,
// and takes whatever answers before the primary attributes, or within a
// short time. Everything that arrives meanwhile stays in `bytes`, for the
// wait to take: keys typed ahead, and the answers, which it drops.
const report_switches& find_key_reports(int tty, byte_source& source, wait_bytes& bytes, const decoder_setup& setup);

// What a terminal answered to the queries that find_key_reports sends.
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
