#pragma once

#include <span>
#include <string>
#include <termios.h>

namespace terminal {

// Keys typed during a key wait beyond the one that decided, as the
// terminal's line mode would have taken them had they been typed at the
// next prompt: what the line reader gets, and what the screen shows.
struct typed_ahead {
    std::string line;
    std::string echo;
};

// `bytes` arrived in the key wait's mode, so the terminal neither echoed
// them nor translated their line ends; `mode` is the terminal's own mode.
// Enter becomes a line end as ICRNL, INLCR and IGNCR say, the erase and
// kill characters edit what was typed ahead, and the echo follows ECHO
// and ECHOE, control characters always shown as ^X.
typed_ahead as_line_mode_would_take(std::span<const unsigned char> bytes, const termios& mode);

}  // namespace terminal
