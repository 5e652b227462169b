#pragma once

#include <string>

namespace testing_support {

// What the display sessions (x_session, wayland_session) run in a terminal
// emulator, and how they watch it.

// The command line to run in the emulator: asks for the primary device
// attributes and reads up to the answer's final c (or 25 s of silence),
// with the terminal's own mode put back afterwards; then writes the
// terminal's name to `terminal_file` and runs `command`.
std::string after_handshake(const std::string& terminal_file, const std::string& command);

// Waits until the program on `terminal` waits for a key: line editing,
// echo and signals are switched off. A key pressed at any other time would
// meet the terminal's own line mode (Ctrl+C an interrupt, Enter a line
// end), which no operator could time either.
bool wait_for_key_wait(const std::string& terminal, int timeout_ms);

}  // namespace testing_support
