/*
 * Reads bytes from a descriptor, tells whether it is a terminal and drops its unread input,
 * through POSIX calls.
 */
#include "terminal/line_source.h"

#include <cerrno>
#include <termios.h>
#include <unistd.h>

namespace terminal {

long read_input(int fd, unsigned char* bytes, std::size_t size)
{
    for (;;) {
        ssize_t got = ::read(fd, bytes, size);
        // A signal that interrupts the read is no failure.
        if (got < 0 && errno == EINTR)
            continue;
        return got < 0 ? -1 : static_cast<long>(got);
    }
}

bool input_is_terminal(int fd)
{
    return ::isatty(fd) == 1;
}

void discard_terminal_input(int fd)
{
    ::tcflush(fd, TCIFLUSH);
}

}  // namespace terminal
