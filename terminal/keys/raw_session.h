#pragma once

#include "terminal/keys/key_table.h"

namespace terminal {

// What each platform gives the key wait (key_wait_posix.cpp,
// key_wait_windows.cpp): the terminal, or the console, switched into the
// wait's mode; the next key with a code read from it; and the terminal put
// back as it was found, handing on to the line source what was typed
// beyond the key when `hand_on` (and keeping it for the next wait
// otherwise).
//
// open_raw_session is false when there is no terminal or its mode cannot
// be switched (nothing was changed then); next_key gives {-1, -1} when the
// terminal cannot be read; close_raw_session is false when its mode could
// not be put back.
bool open_raw_session();
key_code next_key();
bool close_raw_session(bool hand_on);

}  // namespace terminal
