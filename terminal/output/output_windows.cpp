#include "terminal/output/output.h"

#include <cerrno>
#include <windows.h>

#include "terminal/output/console_windows.h"

namespace terminal {

namespace {

// The program writes only to standard output and standard error on
// Windows; the console's key input has a handle of its own.
HANDLE handle_of(int fd)
{
    return ::GetStdHandle(fd == standard_error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
}

}  // namespace

// WriteFile takes the bytes as they are, in the console's own code page
// when it is a console, so text goes out exactly as on POSIX.
bool write_fully(int fd, const char* bytes, std::size_t size)
{
    HANDLE out = handle_of(fd);
    while (size > 0) {
        DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!::WriteFile(out, bytes, chunk, &written, nullptr) || written == 0) {
            DWORD error = ::GetLastError();
            errno = error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? ENOSPC : EIO;
            return false;
        }
        bytes += written;
        size -= written;
    }
    return true;
}

bool standard_output_is_terminal()
{
    return is_console(::GetStdHandle(STD_OUTPUT_HANDLE));
}

// Windows has no file size limit that signals: a full disk fails the write,
// which is told.
void report_writes_past_the_size_limit() {}

void end_program(int status)
{
    ::ExitProcess(static_cast<UINT>(status));
}

}  // namespace terminal
