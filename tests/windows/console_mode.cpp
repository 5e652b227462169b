// Prints the mode of the console's input, so that the Windows tests can see
// it put back after payroll's key wait.
#include <cstdio>
#include <windows.h>

int main()
{
    HANDLE in = ::CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    if (in == INVALID_HANDLE_VALUE || !::GetConsoleMode(in, &mode))
        return 1;
    std::printf("%lu\n", static_cast<unsigned long>(mode));
    return 0;
}
