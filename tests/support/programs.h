#pragma once

#include <cstdlib>
#include <string>
#include <vector>

namespace testing_support {

// The programs under test: this build's own, or, when the environment
// variable PAYROLL_TEST_PROGRAMS names a folder, the payroll and keycodes
// in it. make cross names one that holds a launcher for each program of
// another architecture's build, which runs it under qemu-user, so that the
// tests built here run that build end to end.
std::string payroll_program();
std::string keycodes_program();

// `program` run under strace with every `call` it makes `ms` milliseconds
// late in returning: a window of the program's a few microseconds wide made
// wide enough to type into. LeakSanitizer cannot look into a traced
// program, and is told not to, the sanitizer's other options kept.
inline std::vector<std::string> with_calls_late(const std::string& call, int ms, const std::string& program)
{
    const char* options = std::getenv("ASAN_OPTIONS");
    std::string sanitizer = std::string("ASAN_OPTIONS=") + (options && *options ? std::string(options) + ":" : "") +
                            "detect_leaks=0";
    return {"env",  sanitizer,
            "strace", "-f", "-qqq", "-o", "/dev/null", "-e", "trace=" + call, "-e",
            "inject=" + call + ":delay_exit=" + std::to_string(ms * 1000), program};
}

}  // namespace testing_support
