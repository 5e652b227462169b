#pragma once

#include <windows.h>

namespace terminal {

// The handle is a console, not a file, a pipe or another device. Only a
// character device can be one, so that a redirected handle gets no console
// call at all.
inline bool is_console(HANDLE handle)
{
    DWORD mode = 0;
    return ::GetFileType(handle) == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode);
}

}  // namespace terminal
