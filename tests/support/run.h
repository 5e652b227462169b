#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct outcome {
    std::string out;
    std::string err;
    int status = -1;       // exit status, or -1 when ended by a signal
    int signal = 0;        // the signal that ended it, if any
    bool timed_out = false;
};

// Runs `program` with `input` as its standard input (a file, so any amount
// fits) in a new session: no controlling terminal, so nothing it does can
// reach the terminal of whoever runs the tests. `stdout_path` replaces the
// captured standard output when given (for /dev/full).
outcome run(const std::string& program, const std::string& input, const char* stdout_path = nullptr,
            bool close_stdin = false);
// The same for a command line: a program (found on PATH) and its arguments.
outcome run(std::vector<std::string> argv, const std::string& input, const char* stdout_path = nullptr,
            bool close_stdin = false);

// The same with the test's own descriptor `in` as standard input (a pipe
// it writes meanwhile, a directory), or standard input closed when it is
// -1.
outcome run_reading(const std::string& program, int in);

}  // namespace testing_support
