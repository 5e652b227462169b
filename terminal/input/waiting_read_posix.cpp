#include "terminal/input/waiting_read_posix.h"

#include <cerrno>
#include <poll.h>
#include <sys/select.h>
#include <unistd.h>

#include "terminal/ready_posix.h"

namespace terminal {

namespace {

// Waits for bytes to read, the signal mask swapped for `mask` (null: the
// one in force) for as long as the wait lasts and no longer, so that a
// signal let in only here cannot slip in between: ppoll where the system has
// it, pselect elsewhere (macOS). 1 when there are bytes, 0 when the time ran
// out, -1 when the wait failed (errno says why).
int wait_for_bytes(int fd, int timeout_ms, const sigset_t* mask)
{
    timespec timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
    const timespec* until = timeout_ms < 0 ? nullptr : &timeout;
#if defined(PAYROLL_HAVE_PPOLL)
    pollfd ready{fd, POLLIN, 0};
    return ::ppoll(&ready, 1, until, mask);
#else
    // An fd_set holds descriptors below FD_SETSIZE alone: the standard ones
    // and the terminal's, the one descriptor the program opens, always are.
    if (fd >= FD_SETSIZE) {
        errno = EINVAL;
        return -1;
    }
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    return ::pselect(fd + 1, &readable, nullptr, nullptr, until, mask);
#endif
}

}  // namespace

waiting_read read_when_ready(int fd, unsigned char* into, std::size_t size, int timeout_ms, const sigset_t* mask)
{
    int events = wait_for_bytes(fd, timeout_ms, mask);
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
