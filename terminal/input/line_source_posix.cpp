#include "terminal/input/line_source.h"

#include <cerrno>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace terminal {

long read_input(int fd, unsigned char* bytes, std::size_t size)
{
    for (;;) {
        ssize_t got = ::read(fd, bytes, size);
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

void discard_terminal_input_until_quiet(int fd, int ms)
{
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        int events = ::poll(&ready, 1, ms);
        if (events < 0 && errno == EINTR)
            continue;
        if (events <= 0)
            break;
        // Read rather than flushed, so that an input that stays readable
        // (its end reached) ends the discard.
        unsigned char chunk[4096];
        if (read_input(fd, chunk, sizeof chunk) <= 0)
            break;
    }
    discard_terminal_input(fd);  // a line begun and not ended meanwhile
}

}  // namespace terminal
