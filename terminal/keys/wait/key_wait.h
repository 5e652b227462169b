#pragma once

#include <string>

#include "terminal/keys/wait/key_query.h"

namespace terminal {

// Waits for one key on the terminal device itself (also when standard input
// and output are redirected) and returns its code from the key table,
// without echo and without waiting for Enter. A key whose code is 0 leaves
// its extended code for the next call, which returns it at once. Keys and
// combinations without a code are passed over. Returns -1 at once when there
// is no terminal, its mode cannot be switched or the program may not take
// it (a background job that job control cannot stop), -1 when it cannot be
// read, and -1 when the mode could not be put back afterwards.
//
// The spare keys, those a wait read and did not use (typed in the same
// burst as the key that decides), are standard input's when it is that
// terminal: its readers take them before what the terminal holds, as if
// typed at their prompts. A key already among them that no reader has
// begun decides the next wait, without the terminal being switched.
int getch();

// A terminal that is there could not be opened, switched, read or given
// back: told on standard error when it happened (with how to get the
// terminal back, when that is what failed), and getch gave -1.
bool terminal_failed();

// The terminal a wait leaves held for the readers given back, as the
// program ends: false when it could not be.
bool give_the_terminal_back();

// How the terminal reports keys to getch (found once, by asking it), and
// the name and version it gives itself when asked (XTerm(379), tmux
// 3.3a): plain and no name when there is no terminal, or it gives none.
struct terminal_description {
    key_reports reports;
    std::string name;
};
terminal_description describe_terminal();

}  // namespace terminal
