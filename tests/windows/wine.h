#pragma once

#include <cstdlib>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

namespace windows_tests {

// The wine of the test fixture (wine_fixture.sh): its prefix, quiet, and
// without the .NET and HTML engines it would offer to download.
inline void use_the_fixtures_wine()
{
    ::setenv("WINEPREFIX", WINE_PREFIX, 1);
    ::setenv("WINEDEBUG", "-all", 1);
    ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
}

// What a test needs before it can run a Windows program.
inline std::string missing_for_wine()
{
    if (::access("/usr/bin/wine", X_OK) != 0)
        return "wine is missing: install the Debian packages wine and wine64";
    for (const char* program : {PAYROLL_EXE, KEYCODES_EXE})
        if (::access(program, R_OK) != 0)
            return std::string(program) + " is missing: make windows builds it (Debian: g++-mingw-w64-x86-64)";
    return "";
}

// A Unix path as wine's Windows programs name it (wine's Z: is the root).
inline std::string windows_path(std::string path)
{
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return "Z:" + path;
}

}  // namespace windows_tests
