/*
 * Keeps one terminal descriptor and one failure flag for the whole process. Until opened() has
 * succeeded the descriptor is -1, and the system calls made on it fail. fail() sets the flag and
 * tells the user but stops nothing, so callers look at failed() themselves. The job check and the
 * echo report trouble through errno instead, leaving the telling to their caller.
 */
#include "terminal/keys/port/controlling_terminal_posix.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "terminal/keys/port/wait_signals_posix.h"
#include "terminal/output/output.h"

namespace terminal::controlling_terminal {

namespace {

// Never closed: the program's end closes it, after the last way back has
// had it.
int terminal_fd = -1;
bool terminal_failed = false;

// Opening a terminal can block (a modem line waiting for its carrier), and
// a signal may then interrupt it; that is no failure.
int open_terminal()
{
    for (;;) {
        int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

}  // namespace

int opened()
{
    // Only a successful open is remembered: after -1, the next call tries again.
    if (terminal_fd >= 0)
        return terminal_fd;
    int fd = open_terminal();
    if (fd < 0 && errno != ENXIO && errno != ENOENT)
        fail("abrir o terminal", errno);
    terminal_fd = fd;
    return fd;
}

int fd()
{
    return terminal_fd;
}

void fail(const char* what, const char* reason, const char* then)
{
    terminal_failed = true;
    tell_failure(what, reason, then);
}

void fail(const char* what, int error, const char* then)
{
    fail(what, std::strerror(error), then);
}

bool failed()
{
    return terminal_failed;
}

job where_the_job_is()
{
    const pid_t own = ::getpgrp();
    pid_t foreground = ::tcgetpgrp(terminal_fd);
    if (foreground == own)
        return job::foreground;
    if (foreground == -1)
        return job::failed;
    termios now;
    if (::tcgetattr(terminal_fd, &now) != 0)
        return job::failed;
    if (!set_mode(terminal_fd, now)) {
        // The second tcgetpgrp may overwrite errno, so the error of the refused change is kept for
        // the caller.
        int error = errno;
        foreground = ::tcgetpgrp(terminal_fd);
        errno = error;
        return error == EIO && foreground != -1 && foreground != own ? job::background : job::failed;
    }
    // The process may have been stopped inside set_mode and continued since, so the earlier answer
    // is stale. With own group 700, a 500 read before may now be 700: foreground.
    foreground = ::tcgetpgrp(terminal_fd);
    if (foreground == -1)
        return job::failed;
    return foreground == own ? job::foreground : job::background;
}

std::size_t bytes_pending()
{
    int waiting = 0;
    return ::ioctl(terminal_fd, FIONREAD, &waiting) == 0 && waiting > 0 ? static_cast<std::size_t>(waiting) : 0;
}

bool is_standard_input()
{
    pid_t foreground = ::tcgetpgrp(STDIN_FILENO);
    // Two failed calls would compare equal as -1, hence the first test.
    return foreground != -1 && foreground == ::tcgetpgrp(terminal_fd);
}

bool show_in_the_foreground(std::string_view text)
{
    pid_t foreground = ::tcgetpgrp(terminal_fd);
    if (foreground == -1)
        return false;
    // Another job's foreground counts as success, though nothing is written.
    if (foreground != ::getpgrp())
        return true;
    errno = 0;
    if (write_fully(terminal_fd, text.data(), text.size()))
        return true;
    errno = last_error();
    return false;
}

}  // namespace terminal::controlling_terminal
