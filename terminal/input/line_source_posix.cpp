#include "terminal/input/line_source.h"

#include <cerrno>
#include <termios.h>
#include <unistd.h>

#include "terminal/ready_posix.h"

namespace terminal {

// The operator's answer is awaited in the read itself, with nothing to
// time: the terminal's line mode hands over a line when it is done.
long read_input(int fd, unsigned char* bytes, std::size_t size)
{
    for (;;) {
        ssize_t got = ::read(fd, bytes, size);
        if (got >= 0)
            return static_cast<long>(got);
        if (errno == EINTR || (would_block(errno) && wait_until_ready(fd, ready_to::read)))
            continue;
        return -1;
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
    // Read rather than flushed, so that an input that stays readable (its
    // end reached) ends the discard.
    for (;;) {
        unsigned char chunk[4096];
        waiting_read got = read_when_ready(fd, chunk, sizeof chunk, ms);
        if (got.outcome == waiting_read::interrupted)
            continue;
        if (got.outcome != waiting_read::bytes)
            break;
    }
    discard_terminal_input(fd);  // a line begun and not ended meanwhile
}

}  // namespace terminal
