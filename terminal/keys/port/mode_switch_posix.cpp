/*
 * Moves the terminal from the mode it was found in to the key mode and back, with the key reports
 * on top. find() must come first: it fills `saved`, which the later calls and the signal handlers
 * share. The two switches and the two report calls block signals, so that no handler meets the
 * terminal and `saved` out of step.
 */
#include "terminal/keys/port/mode_switch_posix.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "terminal/keys/port/controlling_terminal_posix.h"
#include "terminal/keys/port/key_mode_posix.h"
#include "terminal/keys/port/wait_signals_posix.h"
#include "terminal/output/output.h"

namespace terminal {

bool mode_switch::find(int tty)
{
    if (::tcgetattr(tty, &saved.found) != 0)
        return false;
    saved.tty = tty;
    saved.reports_off[0] = '\0';
    saved.stopped = 0;
    saved.stop_error = 0;
    return true;
}

const termios& mode_switch::found() const
{
    return saved.found;
}

// TCSANOW: TCSAFLUSH would throw away the line-mode bytes. With every
// signal but SIGTTOU and SIGTTIN blocked, so that no handler finds the
// switch half done, and a background job is stopped as the kernel stops
// one.
std::optional<std::size_t> mode_switch::to_key_mode()
{
    blocked_signals switching(all_but_job_control());
    termios key_mode = key_mode_of(saved.found);
    // Already the key mode but for its local and input flags, which the second switch alone
    // changes.
    termios counting = key_mode;
    counting.c_lflag = saved.found.c_lflag & ~ICANON;
    counting.c_iflag = saved.found.c_iflag;
    if (!set_mode(saved.tty, counting))
        return std::nullopt;
    std::size_t line_mode_bytes = controlling_terminal::bytes_pending();
    if (!set_mode(saved.tty, key_mode))
        return std::nullopt;
    // Set before the reports are written: when that write fails, undo() still goes through
    // put_back_found_mode, which sends their switch off.
    saved.in_key_mode = 1;
    errno = 0;
    // A handler's way back leaves reports_ as it is, so the switch on again after a stop sends
    // them anew.
    if (!reports_.empty() && !write_fully(saved.tty, reports_.data(), reports_.size())) {
        errno = last_error();
        return std::nullopt;
    }
    return line_mode_bytes;
}

bool mode_switch::reports_on(const report_switches& reports)
{
    blocked_signals switching(every_signal());
    reports_ = reports.on;
    std::size_t size = std::min(reports.off.size(), sizeof saved.reports_off - 1);
    // Stored before the switch on is written, so that even a write cut short can be undone. The
    // closing zero is how put_back_found_mode finds the length.
    std::memcpy(saved.reports_off, reports.off.data(), size);
    saved.reports_off[size] = '\0';
    errno = 0;
    if (write_fully(saved.tty, reports_.data(), reports_.size()))
        return true;
    errno = last_error();
    return false;
}

bool mode_switch::reports_off()
{
    blocked_signals switching(every_signal());
    reports_.clear();
    errno = 0;
    if (!write_fully(saved.tty, saved.reports_off, std::strlen(saved.reports_off))) {
        errno = last_error();
        return false;
    }
    // Forgotten only once written: after a failure the way back sends it again.
    saved.reports_off[0] = '\0';
    return true;
}

int mode_switch::to_found_mode()
{
    blocked_signals all(every_signal());
    reports_.clear();
    int error = put_back_found_mode();
    // tcsetattr succeeds when any part of the change was made, so the mode is read back and
    // compared.
    termios now;
    if (error == 0 && ::tcgetattr(saved.tty, &now) != 0)
        error = errno;
    else if (error == 0 && !is_found_mode(saved.found, now))
        error = EIO;
    saved.reports_off[0] = '\0';
    return error;
}

int mode_switch::undo()
{
    if (saved.in_key_mode)
        return put_back_found_mode();
    return set_mode(saved.tty, saved.found) ? 0 : errno;
}

}  // namespace terminal
