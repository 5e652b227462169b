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

// The console reads what is written in its output code page, turned into
// UTF-16 first: in UTF-8 (65001) as a UTF-8 terminal does, otherwise a
// character a byte, and the bytes that become U+0080 to U+009F are the C1
// controls the console obeys when its virtual terminal processing is on
// (as cmd and Windows Terminal leave it). In most code pages there are
// none, or only the few bytes it leaves unmapped (1252's 0x81, 0x8D, 0x8F,
// 0x90, 0x9D); the letters of 850's 0x80 to 0x9F stay letters.
std::optional<charset> standard_output_terminal()
{
    if (!is_console(::GetStdHandle(STD_OUTPUT_HANDLE)))
        return std::nullopt;
    UINT code_page = ::GetConsoleOutputCP();
    if (code_page == CP_UTF8)
        return utf8_charset;
    charset set{false, 0};
    for (unsigned byte = 0x80; byte <= 0x9f; byte++) {
        char in = static_cast<char>(byte);
        wchar_t out = 0;
        if (::MultiByteToWideChar(code_page, 0, &in, 1, &out, 1) == 1 && out >= 0x80 && out <= 0x9f)
            set.c1_bytes |= 1u << (byte - 0x80);
    }
    return set;
}

// Windows has no file size limit that signals: a full disk fails the write,
// which is told.
void report_writes_past_the_size_limit() {}

void end_program(int status)
{
    run_the_undo();
    ::ExitProcess(static_cast<UINT>(status));
}

}  // namespace terminal
