#include "terminal/ready_posix.h"

#include <cerrno>
#include <sys/select.h>

namespace terminal {

bool would_block(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

// With select, which waits on a terminal on every system (macOS's poll does
// not); the descriptors it waits on, the standard ones, are far below
// FD_SETSIZE.
bool wait_until_ready(int fd, ready_to what)
{
    if (fd >= FD_SETSIZE)
        return false;
    for (;;) {
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(fd, &ready);
        int got = what == ready_to::read ? ::pselect(fd + 1, &ready, nullptr, nullptr, nullptr, nullptr)
                                         : ::pselect(fd + 1, nullptr, &ready, nullptr, nullptr, nullptr);
        if (got > 0 || (got < 0 && errno != EINTR))
            return got > 0;
    }
}

}  // namespace terminal
