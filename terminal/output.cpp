/*
 * Gathers standard output in a fixed buffer and writes it out, ending the process if that fails.
 * The insertion operators turn values into bytes for put, which flushes at once at a terminal and
 * otherwise when the next piece would not fit. A message for the operator flushes the buffer
 * first, so the order holds.
 */
#include "terminal/output.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <unistd.h>

namespace terminal {

output cout;

namespace {

void write_all(int fd, const char* bytes, std::size_t size, bool fail_on_error)
{
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (!fail_on_error)
                return;
            const char* reason = written < 0 ? std::strerror(errno) : "nada foi escrito";
            const char head[] = "payroll: nao foi possivel escrever a saida: ";
            // Passing false makes a failure on standard error return quietly; with true it would
            // come back here without end.
            write_all(STDERR_FILENO, head, sizeof head - 1, false);
            write_all(STDERR_FILENO, reason, std::strlen(reason), false);
            write_all(STDERR_FILENO, "\n", 1, false);
            ::_exit(output_failed_status);
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

}  // namespace

void output::put(const char* bytes, std::size_t size)
{
    // A negative value means not asked yet; isatty leaves 0 or 1, so the question is put once.
    if (to_terminal_ < 0)
        to_terminal_ = ::isatty(STDOUT_FILENO);
    // What is held goes out first to keep the order, and a piece larger than the whole buffer
    // skips it.
    if (used_ + size > sizeof pending_) {
        flush();
        if (size > sizeof pending_) {
            write_all(STDOUT_FILENO, bytes, size, true);
            return;
        }
    }
    std::memcpy(pending_ + used_, bytes, size);
    used_ += size;
    if (to_terminal_)
        flush();
}

void output::flush()
{
    if (used_ == 0)
        return;
    std::size_t size = used_;
    used_ = 0;
    write_all(STDOUT_FILENO, pending_, size, true);
}

output::~output()
{
    flush();
}

output& output::operator<<(const char* text)
{
    put(text, std::strlen(text));
    return *this;
}

output& output::operator<<(int value)
{
    char digits[16];
    // The longest int, -2147483648, takes 11 bytes, and to_chars adds no zero byte, so the length
    // comes from its end pointer.
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    put(digits, static_cast<std::size_t>(end - digits));
    return *this;
}

output& output::operator<<(double value)
{
    // The general format with precision 6 is what printf's %g writes:
    // 1500, 146.51, 123457, 1.23457e+06, 1e-05.
    char digits[32];
    auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6).ptr;
    put(digits, static_cast<std::size_t>(end - digits));
    return *this;
}

void tell_operator(const char* text)
{
    cout.flush();
    write_all(STDERR_FILENO, text, std::strlen(text), false);
    write_all(STDERR_FILENO, "\n", 1, false);
}

}  // namespace terminal
