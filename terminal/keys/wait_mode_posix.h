#pragma once

#include <cstddef>
#include <termios.h>

namespace terminal {

// The terminal mode of the key wait: no line editing, no echo, no interrupt,
// suspend or flow-control characters, so that every key arrives at once and
// as itself. enter_wait_mode switches it on for the terminal `tty` and
// leave_wait_mode switches back to exactly the mode found; nothing typed
// ahead is thrown away by either. Between the two, a signal that ends or
// stops the process puts the found mode back first, and a continued process
// switches the wait mode on again.
//
// enter_wait_mode gives the mode it found in `found`, and in `typed_before`
// how many bytes typed before the wait the terminal holds, already echoed
// and translated by the line mode; false when the terminal's mode could
// not be read or set (nothing was changed then).
// leave_wait_mode is false when the found mode could not be put back.
//
// A stopped and continued process sends the key reports' switches again.
bool enter_wait_mode(int tty, termios& found, std::size_t& typed_before);
bool leave_wait_mode();

// Sends `on` to switch the terminal's enhanced key reports on, and keeps
// `off` (text that lives as long as the program) to switch them off on every
// way out of the wait: leave_wait_mode and the signals alike.
void switch_key_reports(const char* on, const char* off);

}  // namespace terminal
