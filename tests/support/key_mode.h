#pragma once

#include <termios.h>

namespace testing_support {

// The terminal is in the key mode. The wait switches in two steps,
// the line editing first and the echo and the signal characters after it:
// only then is a key typed a key, rather than echoed or a signal.
inline bool is_key_mode(const termios& mode)
{
    return (mode.c_lflag & (ICANON | ECHO | ISIG)) == 0;
}

}  // namespace testing_support
