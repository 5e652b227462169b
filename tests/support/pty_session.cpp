#include "support/pty_session.h"

#include "support/polling.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

namespace {

// What a shell with job control does for a command: the program runs as the
// terminal's foreground process group, with its parent in the same session,
// so that a stop signal stops it as it would at an interactive shell. The
// parent ends with the program's exit status, or 128 + the signal.
[[noreturn]] void run_as_job(const std::string& program)
{
    ::signal(SIGTTOU, SIG_IGN);
    pid_t job = ::fork();
    if (job == 0) {
        ::setpgid(0, 0);
        ::tcsetpgrp(STDIN_FILENO, ::getpid());
        ::signal(SIGTTOU, SIG_DFL);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::setpgid(job, job);
    ::tcsetpgrp(STDIN_FILENO, job);
    int status = 0;
    while (::waitpid(job, &status, 0) != job || !(WIFEXITED(status) || WIFSIGNALED(status))) {
    }
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

}  // namespace

pty_session::pty_session(const std::string& program, fake_terminal terminal) : terminal_(std::move(terminal))
{
    // The program starts only once the terminal's first mode has been read.
    int go[2];
    if (::pipe(go) != 0)
        std::abort();
    winsize size{24, 80, 0, 0};
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0)
        std::abort();
    if (pid_ == 0) {
        ::close(go[1]);
        char ready;
        if (::read(go[0], &ready, 1) != 1)
            ::_exit(127);
        ::close(go[0]);
        run_as_job(program);
    }
    ::close(go[0]);
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    initial_mode_ = mode();
    reader_ = std::thread([this] { read_all(); });
    sender_ = std::thread([this] { send_all(); });
    if (::write(go[1], "g", 1) != 1)
        std::abort();
    ::close(go[1]);
}

pty_session::~pty_session()
{
    if (!exited_) {
        signal(SIGKILL);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    sendable_.notify_all();
    reader_.join();
    sender_.join();
    ::close(slave_);
    ::close(master_);
}

void pty_session::read_all()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (stopping_)
                return;
        }
        pollfd ready{master_, POLLIN, 0};
        if (::poll(&ready, 1, 20) <= 0)
            continue;
        {
            std::lock_guard<std::mutex> hold(lock_);
            reading_ = true;
        }
        char chunk[4096];
        ssize_t got = ::read(master_, chunk, sizeof chunk);
        if (got <= 0) {
            {
                std::lock_guard<std::mutex> hold(lock_);
                reading_ = false;
            }
            ::usleep(1000);  // the program has gone and the terminal reports a hang-up
            continue;
        }
        std::lock_guard<std::mutex> hold(lock_);
        reading_ = false;
        screen_.append(chunk, static_cast<std::size_t>(got));
        answer_queries();
        arrived_.notify_all();
    }
}

void pty_session::answer_queries()
{
    std::size_t longest = 0;
    for (const auto& [query, answer] : terminal_.answers)
        longest = std::max(longest, query.size());
    for (;;) {
        std::size_t first = std::string::npos;
        const std::pair<std::string, std::string>* found = nullptr;
        for (const auto& rule : terminal_.answers) {
            std::size_t at = screen_.find(rule.first, scanned_);
            if (at < first) {
                first = at;
                found = &rule;
            }
        }
        if (!found)
            break;
        send(found->second);
        answers_given_++;
        scanned_ = first + found->first.size();
    }
    if (longest > 0 && screen_.size() + 1 > longest)
        scanned_ = std::max(scanned_, screen_.size() + 1 - longest);
}

void pty_session::send(const std::string& bytes, int later_ms)
{
    auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(later_ms);
    if (terminal_.delay_ms > 0 && answers_given_ >= terminal_.delay_from_answer)
        due += std::chrono::milliseconds(terminal_.delay_ms);
    to_send_.emplace_back(due, bytes);
    sendable_.notify_all();
}

// Everything goes out in the order it was sent, each part when it is due.
void pty_session::send_all()
{
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        if (stopping_)
            return;
        if (to_send_.empty()) {
            sendable_.wait(hold);
            continue;
        }
        auto due = to_send_.front().first;
        if (std::chrono::steady_clock::now() < due) {
            sendable_.wait_until(hold, due);
            continue;
        }
        std::string bytes = std::move(to_send_.front().second);
        to_send_.pop_front();
        hold.unlock();
        for (std::size_t done = 0; done < bytes.size();) {
            ssize_t put = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                break;
            done += static_cast<std::size_t>(put);
        }
        hold.lock();
    }
}

void pty_session::type(const std::string& bytes)
{
    std::lock_guard<std::mutex> hold(lock_);
    send(bytes);
}

void pty_session::type_after(int ms, const std::string& bytes)
{
    std::lock_guard<std::mutex> hold(lock_);
    send(bytes, ms);
}

std::string pty_session::screen() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return screen_;
}

bool pty_session::wait_for(const std::string& text, int timeout_ms)
{
    std::unique_lock<std::mutex> hold(lock_);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    bool found = false;
    arrived_.wait_until(hold, deadline, [&] {
        std::size_t at = screen_.find(text, matched_);
        if (at != std::string::npos) {
            matched_ = at + text.size();
            found = true;
        }
        return found || screen_.size() > screen_limit;
    });
    return found;
}

bool pty_session::quiet_for(int ms)
{
    std::unique_lock<std::mutex> hold(lock_);
    std::size_t before = screen_.size();
    for (;;) {
        std::size_t size = screen_.size();
        if (!arrived_.wait_for(hold, std::chrono::milliseconds(ms), [&] { return screen_.size() != size; }))
            return screen_.size() == before;
        if (screen_.size() > screen_limit)
            return false;
    }
}

int pty_session::wait_exit(int timeout_ms)
{
    if (exited_)
        return -1;
    int status = 0;
    if (!poll_until([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, timeout_ms))
        return -1;
    exited_ = true;
    // The last of its output: everything the terminal holds has been read
    // and shown.
    poll_until(
        [&] {
            int pending = 0;
            std::lock_guard<std::mutex> hold(lock_);
            return !reading_ && ::ioctl(master_, FIONREAD, &pending) == 0 && pending == 0;
        },
        timeout_ms);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

termios pty_session::mode() const
{
    termios now{};
    ::tcgetattr(slave_, &now);
    return now;
}

bool pty_session::wait_for_key_mode(bool in_key_mode, int timeout_ms)
{
    return poll_until([&] { return ((mode().c_lflag & ICANON) == 0) == in_key_mode; }, timeout_ms, 2);
}

pid_t pty_session::program() const
{
    return ::tcgetpgrp(master_);
}

void pty_session::signal(int number)
{
    // Never -1 (every process there is) or 0 (the tests' own group), which
    // is what an unknown foreground group would turn the call into.
    pid_t target = program();
    if (target > 1)
        ::kill(target, number);
}

bool pty_session::wait_reading_input(int timeout_ms)
{
    // The system call it is in, and its first argument: read, on
    // descriptor 0.
    const std::string reading = std::to_string(SYS_read) + " 0x0 ";
    return poll_until(
        [&] {
            std::ifstream call("/proc/" + std::to_string(program()) + "/syscall");
            std::string line;
            std::getline(call, line);
            return line.compare(0, reading.size(), reading) == 0;
        },
        timeout_ms, 2);
}

bool pty_session::wait_stopped(int timeout_ms)
{
    std::string stat_path = "/proc/" + std::to_string(program()) + "/stat";
    return poll_until(
        [&] {
            std::ifstream stat(stat_path);
            std::string pid, name, state;
            stat >> pid >> name >> state;
            return state == "T";
        },
        timeout_ms, 2);
}

}  // namespace testing_support
