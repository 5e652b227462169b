#include "terminal/input/waiting_read_posix.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

#include "terminal/ready_posix.h"

namespace terminal {

waiting_read read_when_ready(int fd, unsigned char* into, std::size_t size, int timeout_ms, const sigset_t* mask)
{
    pollfd ready{fd, POLLIN, 0};
    timespec timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
    int events = ::ppoll(&ready, 1, timeout_ms < 0 ? nullptr : &timeout, mask);
    if (events < 0)
        return {errno == EINTR ? waiting_read::interrupted : waiting_read::failed, 0};
    if (events == 0)
        return {waiting_read::quiet, 0};
    // A hang-up still lets what was sent before it be read.
    ssize_t got = ::read(fd, into, size);
    if (got < 0 && (errno == EINTR || would_block(errno)))
        return {waiting_read::interrupted, 0};
    if (got < 0)
        return {waiting_read::failed, 0};
    if (got == 0)
        return {waiting_read::ended, 0};
    return {waiting_read::bytes, static_cast<std::size_t>(got)};
}

}  // namespace terminal
