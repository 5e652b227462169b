#include "terminal/output/output.h"

#include <cerrno>
#include <csignal>
#include <termios.h>
#include <unistd.h>

#include "terminal/ready_posix.h"

namespace terminal {

bool write_fully(int fd, const char* bytes, std::size_t size)
{
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        // A terminal read slowly (a slow link, output paused with Ctrl+S)
        // takes the rest once it has room.
        if (written < 0 && would_block(errno) && wait_until_ready(fd, ready_to::write))
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The terminal's line mode says whether the terminal reads UTF-8 (IUTF8):
// xterm in a UTF-8 locale, kitty, urxvt and the VTE terminals set it. A
// terminal that does not is taken to read a character a byte, where every
// byte 0x80 to 0x9F is a control: safe at either, though a UTF-8 terminal
// that leaves the flag off (st) then shows the accented capitals, whose
// second byte is one of those, in their visible form (stty iutf8 mends it).
std::optional<charset> standard_output_terminal()
{
    if (::isatty(STDOUT_FILENO) != 1)
        return std::nullopt;
#if defined(IUTF8)
    termios mode;
    if (::tcgetattr(STDOUT_FILENO, &mode) == 0 && (mode.c_iflag & IUTF8) != 0)
        return utf8_charset;
#endif
    return eight_bit_charset;
}

void report_writes_past_the_size_limit()
{
    ::signal(SIGXFSZ, SIG_IGN);
}

void end_program(int status)
{
    run_the_undo();
    ::_exit(status);
}

}  // namespace terminal
