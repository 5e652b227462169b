#pragma once

#include <csignal>
#include <cstddef>
#include <termios.h>

namespace terminal {

// The key mode, the terminal mode of the key wait: no line editing, no
// echo, no interrupt, suspend or flow-control characters, so that every key
// arrives at once and as itself. enter_key_mode switches it on for the
// terminal `tty` and leave_key_mode switches back to exactly the mode
// found; nothing typed is thrown away by either.
//
// Only the terminal's foreground job may change it: a program in the
// background is stopped first, as job control stops a background job that
// changes its terminal, and switches once it is brought to the foreground.
// Between the two, a signal that ends or stops the process puts the found
// mode back first (a signal the program was started ignoring stays
// ignored); after a stop, resume_key_mode switches the key mode on again.
//
// enter_key_mode gives in `line_mode_bytes` how many bytes typed before
// the wait the terminal holds, already echoed and translated by the line
// mode; false when the terminal's mode could not be read or set, or the
// program may not take the terminal (nothing was changed then).
// leave_key_mode is false when the found mode could not be put back.
bool enter_key_mode(int tty, std::size_t& line_mode_bytes);
// The mode enter_key_mode found, and leave_key_mode put back.
const termios& mode_found();
bool leave_key_mode();

// After a stop and a continue: switches the key mode on again, as
// enter_key_mode does (in the foreground, counting the line-mode bytes in
// `line_mode_bytes`), and the key reports too; `nothing` when the wait was
// not stopped. Raw bytes that arrived before the stop and were not read yet
// are counted with them: the line mode found them there.
enum class resumption { nothing, resumed, failed };
resumption resume_key_mode(std::size_t& line_mode_bytes);
// The key mode is on: false once a stop has put the found mode back and
// it could not be switched on again.
bool in_key_mode();

// How many bytes the terminal holds that have not been read.
std::size_t bytes_pending(int tty);

// The signals to let in while the wait waits for input, the only place a
// stop is taken: those the program let in before the wait, SIGTSTP
// included, which is blocked everywhere else in the key mode.
const sigset_t& signals_while_waiting();

// Sends `on` to switch the terminal's enhanced key reports on, and keeps
// `off` (text that lives as long as the program) to switch them off on every
// way out of the wait: leave_key_mode and the signals alike.
void switch_key_reports(const char* on, const char* off);

}  // namespace terminal
