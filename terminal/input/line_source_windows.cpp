#include "terminal/input/line_source.h"

#include <cerrno>
#include <io.h>
#include <windows.h>

#include "terminal/output/console_windows.h"

namespace terminal {

namespace {

// The descriptor's handle: standard input's as the process was given it,
// any other as the C runtime opened it.
HANDLE handle_of(int fd)
{
    if (fd == standard_input)
        return ::GetStdHandle(STD_INPUT_HANDLE);
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

}  // namespace

// ReadFile gives a console's line as typed, in its code page and ending in
// CR LF, which the readers take as one line end; a file or a pipe as it is.
long read_input(int fd, unsigned char* bytes, std::size_t size)
{
    HANDLE in = handle_of(fd);
    DWORD got = 0;
    DWORD wanted = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
    if (!::ReadFile(in, bytes, wanted, &got, nullptr)) {
        if (::GetLastError() == ERROR_BROKEN_PIPE)
            return 0;
        errno = EIO;
        return -1;
    }
    // Ctrl+Z typed first on a console line is the console's end-of-input key.
    if (got > 0 && bytes[0] == 0x1a && is_console(in))
        return 0;
    return static_cast<long>(got);
}

bool input_is_terminal(int fd)
{
    return is_console(handle_of(fd));
}

void discard_terminal_input(int fd)
{
    ::FlushConsoleInputBuffer(handle_of(fd));
}

// The console's input is signalled by every event it holds, key releases
// and focus changes included, so each is flushed rather than read.
void discard_terminal_input_until_quiet(int fd, int ms)
{
    HANDLE in = handle_of(fd);
    do
        ::FlushConsoleInputBuffer(in);
    while (::WaitForSingleObject(in, static_cast<DWORD>(ms)) == WAIT_OBJECT_0);
}

}  // namespace terminal
