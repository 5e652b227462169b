#include "terminal/output/output.h"

#include <cerrno>
#include <csignal>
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

bool standard_output_is_terminal()
{
    return ::isatty(STDOUT_FILENO) == 1;
}

void report_writes_past_the_size_limit()
{
    ::signal(SIGXFSZ, SIG_IGN);
}

void end_program(int status)
{
    ::_exit(status);
}

}  // namespace terminal
