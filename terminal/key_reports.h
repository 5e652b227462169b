#pragma once

#include <cstddef>
#include <span>

#include "terminal/key_decoder.h"

namespace terminal {

// How the terminal reports keys during the wait.
enum class key_reports {
    plain,          // characters and the usual escape sequences
    kitty,          // the kitty keyboard protocol: every key as CSI code u
    modified_keys,  // xterm's modifyOtherKeys: CSI 27 ; modifiers ; code ~
    console,        // the Windows console's key events, with scan codes
};

// What switches a terminal's reports on for the wait, and off again.
struct report_switches {
    key_reports reports;
    const char* on;
    const char* off;
};

// Finds out, once per run, which reports the terminal `tty` (already in
// the wait's mode) can give: it asks for the kitty protocol's flags, the
// terminal's version and its device attributes, and takes whatever answers
// before the primary attributes, or within a short time. Bytes arriving
// meanwhile that are no answer are keys typed ahead: they are added to
// `typed` (of which `size` bytes are in use), not lost.
const report_switches& find_key_reports(int tty, const decoder_setup& setup, std::span<unsigned char> typed,
                                        std::size_t& size);

// How long a terminal has to answer before it counts as answering nothing.
inline constexpr int answer_timeout_ms = 1000;

}  // namespace terminal
