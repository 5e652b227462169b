#include "support/pty_session.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

pty_session::pty_session(const std::string& program)
{
    winsize size{24, 80, 0, 0};
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0)
        std::abort();
    if (pid_ == 0) {
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
}

pty_session::~pty_session()
{
    if (!exited_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    ::close(master_);
}

void pty_session::type(const std::string& bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t put = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return;
        done += static_cast<std::size_t>(put);
    }
}

bool pty_session::read_some(int timeout_ms)
{
    pollfd ready{master_, POLLIN, 0};
    if (::poll(&ready, 1, timeout_ms) <= 0)
        return false;
    char chunk[4096];
    ssize_t got = ::read(master_, chunk, sizeof chunk);
    if (got <= 0)
        return false;
    screen_.append(chunk, static_cast<std::size_t>(got));
    return true;
}

bool pty_session::wait_for(const std::string& text, int timeout_ms)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        std::size_t found = screen_.find(text, matched_);
        if (found != std::string::npos) {
            matched_ = found + text.size();
            return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        if (!read_some(static_cast<int>(left.count())))
            ::usleep(1000);  // the program has gone and the terminal reports a hang-up
    }
}

bool pty_session::quiet_for(int ms)
{
    std::size_t before = screen_.size();
    while (read_some(ms)) {
    }
    return screen_.size() == before;
}

int pty_session::wait_exit(int timeout_ms)
{
    if (exited_)
        return -1;
    int status = 0;
    for (int waited = 0; waited < timeout_ms; waited += 5) {
        read_some(0);  // keep the terminal drained so the program never blocks on output
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            while (read_some(20)) {
            }
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        ::usleep(5000);
    }
    return -1;
}

termios pty_session::mode() const
{
    termios now{};
    ::tcgetattr(master_, &now);
    return now;
}

}  // namespace testing_support
