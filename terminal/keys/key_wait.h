#pragma once

#include <string>

#include "terminal/keys/key_table.h"

namespace terminal {

// How the terminal reports keys during the wait.
enum class key_reports {
    plain,          // characters and the usual escape sequences
    kitty,          // the kitty keyboard protocol: every key as CSI code u
    modified_keys,  // xterm's modifyOtherKeys, also passed on by tmux
    console,        // the Windows console's key events, with scan codes
};

// What becomes of keys typed in the same burst as the key that decides:
// handed on to the next prompt, as if typed there (when standard input is
// the terminal), or kept for the next wait.
enum class beyond_the_key { hand_on, keep };

// Waits for one key on the terminal device itself (also when standard input
// and output are redirected) and returns its code from the key table,
// without echo and without waiting for Enter. A key whose code is 0 leaves
// its extended code for the next call, which returns it at once. Keys and
// combinations without a code are passed over. Returns -1 at once when there
// is no terminal, its mode cannot be switched or the program may not take
// it (a background job that job control cannot stop), and -1 when the mode
// could not be put back afterwards.
int getch(beyond_the_key rest = beyond_the_key::hand_on);

// How the terminal reports keys to getch (found once, by asking it); plain
// when there is no terminal.
key_reports terminal_key_reports();
// The name and version the terminal gives itself when asked (XTerm(379),
// tmux 3.3a); empty when it gives none, or there is no terminal.
std::string terminal_name();

}  // namespace terminal
