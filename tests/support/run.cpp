/*
 * Runs a program to its end and gathers what it wrote and how it ended. Input and both outputs go
 * through unlinked temporary files rather than pipes, so the child can't block on a full pipe
 * while the parent only polls for its end. The outputs are read back once the child has been
 * reaped.
 */
#include "support/run.h"

#include "support/exec.h"
#include "support/polling.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

namespace {

// The name is removed at once: the file lives on through its descriptors alone and vanishes with
// the last of them.
int temporary_file()
{
    char name[] = "/tmp/payroll-test-XXXXXX";
    int fd = ::mkstemp(name);
    if (fd < 0) {
        std::perror("mkstemp");
        std::abort();
    }
    ::unlink(name);
    return fd;
}

// Takes over `fd` and closes it. The child wrote through a duplicate sharing this file offset,
// hence the rewind before reading.
std::string contents(int fd)
{
    std::string text;
    ::lseek(fd, 0, SEEK_SET);
    char chunk[65536];
    for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(got));
    ::close(fd);
    return text;
}

}  // namespace

outcome run(const std::string& program, const std::string& input, const char* stdout_path, bool close_stdin)
{
    return run(std::vector<std::string>{program}, input, stdout_path, close_stdin);
}

namespace {

outcome run_with(const std::vector<std::string>& argv, int in, const char* stdout_path)
{
    int out = temporary_file();
    int err = temporary_file();

    pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        if (in < 0)
            ::close(STDIN_FILENO);
        else
            ::dup2(in, STDIN_FILENO);
        // With a path given, nothing is written to `out`, so the captured output stays empty.
        if (stdout_path) {
            int target = ::open(stdout_path, O_WRONLY);
            ::dup2(target, STDOUT_FILENO);
        } else {
            ::dup2(out, STDOUT_FILENO);
        }
        ::dup2(err, STDERR_FILENO);
        exec_words(argv);
    }

    outcome result;
    int wait_status = 0;
    // A minute: a hang, not a slow run.
    if (!poll_until([&] { return ::waitpid(child, &wait_status, WNOHANG) == child; }, 60000, 2)) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &wait_status, 0);
        result.timed_out = true;
    }
    // Exit code 3 gives status 3 and signal 0; death by SIGKILL leaves status -1 and sets signal
    // 9.
    if (WIFEXITED(wait_status))
        result.status = WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status))
        result.signal = WTERMSIG(wait_status);
    result.out = contents(out);
    result.err = contents(err);
    return result;
}

}  // namespace

outcome run(std::vector<std::string> argv, const std::string& input, const char* stdout_path, bool close_stdin)
{
    int in = temporary_file();
    // A write may take only part of the input, so each pass resumes after the bytes already
    // written.
    for (std::size_t done = 0; done < input.size();) {
        ssize_t put = ::write(in, input.data() + done, input.size() - done);
        if (put <= 0)
            std::abort();
        done += static_cast<std::size_t>(put);
    }
    ::lseek(in, 0, SEEK_SET);
    outcome result = run_with(argv, close_stdin ? -1 : in, stdout_path);
    ::close(in);
    return result;
}

// `in` stays open here: closing it is left to the caller.
outcome run_reading(const std::string& program, int in)
{
    return run_with({program}, in, nullptr);
}

}  // namespace testing_support
