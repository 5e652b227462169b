#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "support/files.h"

namespace testing_support {

// What the display sessions (x_session, wayland_session) run in a terminal
// emulator, and how they watch it.

// `emulator` (its argv up to the command) running `command` only after a
// handshake: it asks for the primary device attributes and reads up to the
// answer's final c (or 25 s of silence), with the terminal's own mode put
// back afterwards, so a program that asks the terminal something finds it
// ready however slowly the emulator came up. It then writes the terminal's
// name to `terminal_file` (removed first, so that an old one is not taken
// for it), for terminal_named_in.
std::vector<std::string> with_handshake(std::vector<std::string> emulator, const std::string& terminal_file,
                                        const std::string& command);
// The name of the terminal the handshake wrote, once it has; empty when the
// emulator never answered.
std::string terminal_named_in(const std::string& terminal_file);

// Waits until the program on `terminal` waits for a key: line editing,
// echo and signals are switched off. A key pressed at any other time would
// meet the terminal's own line mode (Ctrl+C an interrupt, Enter a line
// end), which no operator could time either.
bool wait_for_key_wait(const std::string& terminal, int timeout_ms);

// Ends the process `leader` started in a group of its own, and whatever
// else runs in that group (a session bus, a window manager), and reaps it:
// SIGTERM first, SIGKILL to what has not ended 5 s later.
void end_process_group(pid_t leader);

}  // namespace testing_support
