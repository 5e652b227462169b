#include "support/emulator_terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "support/key_mode.h"
#include "support/polling.h"

namespace testing_support {

std::string after_handshake(const std::string& terminal_file, const std::string& command)
{
    return "saved=$(stty -g); stty -icanon -echo min 0 time 250; printf '\\033[c'; "
           "while byte=$(dd bs=1 count=1 2>/dev/null) && [ -n \"$byte\" ] && [ \"$byte\" != c ]; do :; done; "
           "stty \"$saved\"; tty > " + terminal_file + "; " + command;
}

bool wait_for_key_wait(const std::string& terminal, int timeout_ms)
{
    int tty = ::open(terminal.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (tty < 0)
        return false;
    bool waiting = poll_until(
        [&] {
            termios mode{};
            return ::tcgetattr(tty, &mode) == 0 && in_key_mode(mode);
        },
        timeout_ms);
    ::close(tty);
    return waiting;
}

}  // namespace testing_support
