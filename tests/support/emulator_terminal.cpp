/*
 * Starts a command in a terminal emulator behind a shell handshake and watches it from outside.
 * The shell leaves its terminal's name in a file, terminal_named_in collects it, and
 * wait_for_key_wait polls that terminal's mode through a descriptor of its own.
 */
#include "support/emulator_terminal.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "support/key_mode.h"
#include "support/polling.h"

namespace testing_support {

std::vector<std::string> with_handshake(std::vector<std::string> emulator, const std::string& terminal_file,
                                        const std::string& command)
{
    ::unlink(terminal_file.c_str());
    // time counts tenths of a second, so after 25 s of silence dd returns nothing, byte is empty
    // and the loop ends as it does on c.
    emulator.insert(emulator.end(),
                    {"sh", "-c",
                     "saved=$(stty -g); stty -icanon -echo min 0 time 250; printf '\\033[c'; "
                     "while byte=$(dd bs=1 count=1 2>/dev/null) && [ -n \"$byte\" ] && [ \"$byte\" != c ]; do :; "
                     "done; stty \"$saved\"; tty > " + terminal_file + "; " + command});
    return emulator;
}

std::string terminal_named_in(const std::string& terminal_file)
{
    // tty ends the name with a newline, so waiting for one avoids taking half a name.
    if (!wait_for_file_text(terminal_file, "\n", 60000))
        return "";
    std::string name = file_text(terminal_file);
    ::unlink(terminal_file.c_str());
    return name.substr(0, name.find('\n'));
}

bool wait_for_key_wait(const std::string& terminal, int timeout_ms)
{
    // O_NOCTTY keeps the watched terminal from becoming the test's own controlling terminal.
    int tty = ::open(terminal.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (tty < 0)
        return false;
    bool waiting = poll_until(
        [&] {
            termios mode{};
            return ::tcgetattr(tty, &mode) == 0 && is_key_mode(mode);
        },
        timeout_ms);
    ::close(tty);
    return waiting;
}

// The leader itself too, in case it is ended before it has made its group.
void end_process_group(pid_t leader)
{
    ::kill(-leader, SIGTERM);
    ::kill(leader, SIGTERM);
    // WNOHANG gives 0 while the leader still runs.
    if (!poll_until([&] { return ::waitpid(leader, nullptr, WNOHANG) == leader; }, 5000, 20)) {
        ::kill(-leader, SIGKILL);
        ::kill(leader, SIGKILL);
        ::waitpid(leader, nullptr, 0);
    }
}

}  // namespace testing_support
