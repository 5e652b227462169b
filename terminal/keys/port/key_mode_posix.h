#pragma once

#include <termios.h>

#include "terminal/keys/typed_ahead/line_discipline.h"

namespace terminal {

// The key mode, the terminal mode of the key wait, made from the mode found:
// no line editing, no echo, no interrupt, suspend or flow-control
// characters, so that every key arrives at once and as itself.
termios key_mode_of(const termios& found);

// `now` is the mode found put back: everything the key mode changes is as
// it was. (tcsetattr reports success when any part of a change was made.)
bool is_found_mode(const termios& found, const termios& now);

// The line mode `mode`, in the words of what it does with keys typed at a
// prompt.
line_discipline discipline_of(const termios& mode);

// The terminal device with these numbers is a Linux virtual console
// (tty1 to tty63), the kernel's own terminal, whose keys are its own. Over
// ssh or inside tmux on a console the program has a pseudo-terminal.
bool is_linux_console(unsigned major, unsigned minor);

}  // namespace terminal
