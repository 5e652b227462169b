#include "terminal/ready_posix.h"

#include <cerrno>
#include <poll.h>
#include <sys/select.h>
#include <unistd.h>

namespace terminal {

namespace {

// Waits for `fd` to be ready, the signal mask swapped for `mask` (null: the
// one in force) for as long as the wait lasts and no longer, so that a
// signal let in only here cannot slip in between. 1 when it is ready, 0
// when the time ran out, -1 when the wait failed (errno says why).
int wait_for(int fd, ready_to what, int timeout_ms, const sigset_t* mask)
{
    timespec timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
    const timespec* until = timeout_ms < 0 ? nullptr : &timeout;
#if defined(PAYROLL_HAVE_PPOLL)
    pollfd ready{fd, static_cast<short>(what == ready_to::read ? POLLIN : POLLOUT), 0};
    return ::ppoll(&ready, 1, until, mask);
#else
    // An fd_set holds descriptors below FD_SETSIZE alone: the standard ones
    // and the terminal's, the one descriptor the program opens, always are.
    if (fd >= FD_SETSIZE) {
        errno = EINVAL;
        return -1;
    }
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(fd, &ready);
    return what == ready_to::read ? ::pselect(fd + 1, &ready, nullptr, nullptr, until, mask)
                                  : ::pselect(fd + 1, nullptr, &ready, nullptr, until, mask);
#endif
}

}  // namespace

bool would_block(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

bool wait_until_ready(int fd, ready_to what)
{
    for (;;) {
        int got = wait_for(fd, what, -1, nullptr);
        if (got > 0 || (got < 0 && errno != EINTR))
            return got > 0;
    }
}

waiting_read read_when_ready(int fd, unsigned char* into, std::size_t size, int timeout_ms, const sigset_t* mask)
{
    int events = wait_for(fd, ready_to::read, timeout_ms, mask);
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
