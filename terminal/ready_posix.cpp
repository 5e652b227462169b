#include "terminal/ready_posix.h"

#include <cerrno>
#include <poll.h>

namespace terminal {

bool would_block(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

bool wait_until_ready(int fd, short events)
{
    pollfd ready{fd, events, 0};
    for (;;) {
        int got = ::poll(&ready, 1, -1);
        if (got > 0 || (got < 0 && errno != EINTR))
            return got > 0;
    }
}

}  // namespace terminal
