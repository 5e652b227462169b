#include "support/pty_session.h"

#include "support/exec.h"
#include "support/key_mode.h"
#include "support/polling.h"
#include "support/processes.h"
#include "support/text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

namespace {

void wake(int) {}

// What a shell with job control does for a command: the program runs as a
// process group of its own in the shell's session, the terminal's
// foreground job unless started in the background, so that job control
// stops and continues it as at an interactive shell. When the job stops,
// the shell takes the terminal back. It reports the job's process id,
// waits for the session's hold on the job, then obeys `commands` (f: fg, b:
// bg), acknowledging each, and ends with the job's exit status, or 128 +
// the signal.
[[noreturn]] void run_as_job(const std::vector<std::string>& command, const job_options& how, int commands,
                             int replies)
{
    ::signal(SIGTTOU, SIG_IGN);
    int script[2] = {-1, -1};
    if (how.script && ::pipe(script) != 0)
        ::_exit(127);
    sigset_t child_signal, others;
    sigemptyset(&child_signal);
    sigaddset(&child_signal, SIGCHLD);
    sigprocmask(SIG_BLOCK, &child_signal, &others);
    ::signal(SIGCHLD, wake);
    pid_t job = ::fork();
    if (job == 0) {
        ::setpgid(0, 0);
        if (!how.background)
            ::tcsetpgrp(STDIN_FILENO, ::getpid());
        if (how.script) {
            ::dup2(script[0], STDIN_FILENO);
            int nowhere = ::open("/dev/null", O_WRONLY);
            ::dup2(nowhere, STDOUT_FILENO);
        }
        for (int fd = 3; fd < 256; fd++)
            ::close(fd);
        if (how.nonblocking)
            ::fcntl(STDERR_FILENO, F_SETFL, ::fcntl(STDERR_FILENO, F_GETFL) | O_NONBLOCK);
        if (!how.errors_to.empty()) {
            int errors = ::open(how.errors_to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            ::dup2(errors, STDERR_FILENO);
        }
        with_signals_at_their_defaults();
        for (int sig : how.ignored)
            ::signal(sig, SIG_IGN);
        exec_words(command);
    }
    ::setpgid(job, job);
    if (!how.background)
        ::tcsetpgrp(STDIN_FILENO, job);
    if (how.script) {
        ::close(script[0]);
        std::size_t size = std::strlen(how.script);
        if (::write(script[1], how.script, size) != static_cast<ssize_t>(size))
            ::_exit(127);
        ::close(script[1]);
    }
    // Until the session holds the job, the job is not reaped, so that its
    // process id cannot name another process meanwhile.
    char held = 0;
    if (::write(replies, &job, sizeof job) != sizeof job || ::read(commands, &held, 1) != 1) {
        ::kill(job, SIGKILL);
        ::_exit(127);
    }
    // What became of the job: ended, the shell ends too; stopped, it takes
    // the terminal back.
    auto reap = [&] {
        int status = 0;
        for (pid_t changed; (changed = ::waitpid(job, &status, WNOHANG | WUNTRACED)) == job;) {
            if (WIFEXITED(status) || WIFSIGNALED(status))
                ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
            if (WIFSTOPPED(status))
                ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
        }
    };
    for (;;) {
        reap();
        pollfd ready{commands, POLLIN, 0};
        if (::ppoll(&ready, 1, nullptr, &others) <= 0)
            continue;  // the job changed state
        // A stop not yet reaped is reaped first, as a shell has, before it
        // takes the command, every stop reported.
        reap();
        char command = 0;
        if (::read(commands, &command, 1) != 1) {
            ::kill(job, SIGKILL);  // the test has gone
            ::_exit(127);
        }
        if (command == 'f')
            ::tcsetpgrp(STDIN_FILENO, job);
        ::kill(-job, SIGCONT);
        if (::write(replies, &command, 1) != 1)
            ::_exit(127);
    }
}

}  // namespace

pty_session::pty_session(const std::string& program, fake_terminal terminal, const job_options& job)
    : pty_session(std::vector<std::string>{program}, std::move(terminal), job)
{
}

pty_session::pty_session(std::vector<std::string> command, fake_terminal terminal, const job_options& job)
    : terminal_(std::move(terminal))
{
    // The program starts only once the terminal's first mode has been read.
    int go[2], commands[2], replies[2];
    if (::pipe(go) != 0 || ::pipe(commands) != 0 || ::pipe(replies) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0)
        std::abort();
    winsize size{24, 80, 0, 0};
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0)
        std::abort();
    if (pid_ == 0) {
        ::close(go[1]);
        ::close(commands[1]);
        ::close(replies[0]);
        char ready;
        if (::read(go[0], &ready, 1) != 1)
            ::_exit(127);
        ::close(go[0]);
        run_as_job(command, job, commands[0], replies[1]);
    }
    ::close(go[0]);
    ::close(commands[0]);
    ::close(replies[1]);
    commands_ = commands[1];
    replies_ = replies[0];
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    // Neither the reader nor the sender may block where the end of the
    // session cannot wake it.
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (job.utf8) {
        termios utf8 = mode();
        utf8.c_iflag |= IUTF8;
        ::tcsetattr(slave_, TCSANOW, &utf8);
    }
    initial_mode_ = mode();
    reader_ = std::thread([this] { read_all(); });
    sender_ = std::thread([this] { send_all(); });
    if (::write(go[1], "g", 1) != 1)
        std::abort();
    ::close(go[1]);
    if (::read(replies_, &program_, sizeof program_) != sizeof program_)
        std::abort();
    job_ended_ = static_cast<int>(::syscall(SYS_pidfd_open, program_, 0));
    if (job_ended_ < 0) {
        std::perror("pidfd_open");
        std::abort();
    }
    if (::write(commands_, "h", 1) != 1)
        std::abort();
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
    if (::write(wake_[1], "x", 1) != 1)
        std::abort();
    reader_.join();
    sender_.join();
    ::close(commands_);
    ::close(replies_);
    ::close(job_ended_);
    ::close(wake_[0]);
    ::close(wake_[1]);
    ::close(slave_);
    ::close(master_);
}

// Everything the program writes, as it comes, until the session ends: the
// wake pipe says so. The terminal side never hangs up while the slave is
// held open, so a failed read ends the reading too.
void pty_session::read_all()
{
    for (;;) {
        pollfd ready[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(ready, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (ready[1].revents != 0)
            return;
        {
            std::lock_guard<std::mutex> hold(lock_);
            reading_ = true;
        }
        char chunk[4096];
        ssize_t got = ::read(master_, chunk, sizeof chunk);
        auto read_at = std::chrono::steady_clock::now();
        std::lock_guard<std::mutex> hold(lock_);
        reading_ = false;
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            return;
        screen_.append(chunk, static_cast<std::size_t>(got));
        arrivals_.emplace_back(screen_.size(), read_at);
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
        send(found->second, false);
        answers_given_++;
        scanned_ = first + found->first.size();
    }
    if (longest > 0 && screen_.size() + 1 > longest)
        scanned_ = std::max(scanned_, screen_.size() + 1 - longest);
}

void pty_session::send(const std::string& bytes, bool typed, int later_ms)
{
    auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(later_ms);
    if (terminal_.delay_ms > 0 && answers_given_ >= terminal_.delay_from_answer)
        due += std::chrono::milliseconds(terminal_.delay_ms);
    if (!typed)
        due += std::chrono::milliseconds(terminal_.answer_delay_ms);
    to_send_.push_back({due, bytes, typed});
    sendable_.notify_all();
}

// Each part goes out when it is due, those due together in the order they
// were sent: keys typed after an answer that is late come before it.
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
        auto next = std::min_element(to_send_.begin(), to_send_.end(),
                                     [](const part& a, const part& b) { return a.due < b.due; });
        auto due = next->due;
        auto now = std::chrono::steady_clock::now();
        if (now < due) {
            sendable_.wait_until(hold, due);
            continue;
        }
        if (next->typed)
            typed_at_ = now;
        bool answer = !next->typed;
        std::string bytes = std::move(next->bytes);
        to_send_.erase(next);
        hold.unlock();
        for (std::size_t done = 0; done < bytes.size();) {
            ssize_t put = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0 && errno == EAGAIN) {
                // The terminal's input is full: wait for room, or the end
                // of the session.
                pollfd room[2] = {{master_, POLLOUT, 0}, {wake_[0], POLLIN, 0}};
                if (::poll(room, 2, -1) < 0 && errno != EINTR)
                    return;
                if (room[1].revents != 0)
                    return;
                continue;
            }
            if (put <= 0)
                break;
            done += static_cast<std::size_t>(put);
        }
        hold.lock();
        if (answer) {
            answers_sent_++;
            arrived_.notify_all();
        }
    }
}

bool pty_session::wait_for_answers(std::size_t count, int timeout_ms)
{
    std::unique_lock<std::mutex> hold(lock_);
    return arrived_.wait_until(hold, std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms),
                               [&] { return answers_sent_ >= count; });
}

void pty_session::type(const std::string& bytes)
{
    std::lock_guard<std::mutex> hold(lock_);
    send(bytes, true);
}

void pty_session::type_after(int ms, const std::string& bytes)
{
    std::lock_guard<std::mutex> hold(lock_);
    send(bytes, true, ms);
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
            matched(at + text.size());
            found = true;
        }
        return found || screen_.size() > screen_limit;
    });
    return found;
}

bool pty_session::wait_for_line(const std::string& line, int timeout_ms)
{
    std::unique_lock<std::mutex> hold(lock_);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    const std::string whole = line + "\r\n";
    bool found = false;
    arrived_.wait_until(hold, deadline, [&] {
        for (std::size_t at = screen_.find(whole, matched_); at != std::string::npos && !found;
             at = screen_.find(whole, at + 1)) {
            std::string before = without_sequences(screen_.substr(0, at));
            if (before.empty() || before.back() == '\n') {
                matched(at + whole.size());
                found = true;
            }
        }
        return found || screen_.size() > screen_limit;
    });
    return found;
}

void pty_session::matched(std::size_t end)
{
    matched_ = end;
    while (arrivals_.size() > 1 && arrivals_.front().first < end)
        arrivals_.pop_front();
    seen_at_ = arrivals_.front().second;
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
    // The job's end, told by the kernel as it comes, rather than found by
    // looking now and then; the shell, which has its status, ends right
    // after it.
    pollfd ended{job_ended_, POLLIN, 0};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        int ready = ::poll(&ended, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (ready > 0)
            break;
        if (ready == 0 || errno != EINTR)
            return -1;
    }
    {
        std::lock_guard<std::mutex> hold(lock_);
        seen_at_ = std::chrono::steady_clock::now();
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    exited_ = true;
    // The last of its output. What the program wrote may still be on its
    // way through the terminal, where FIONREAD does not count it yet; it
    // comes out in order, so a mark written after the end comes out after
    // all of it. Where the mark cannot be written (output stopped), what
    // the terminal holds is all there is to wait for.
    const std::string mark = "(end of the session)";
    std::size_t from = screen().size();
    ::fcntl(slave_, F_SETFL, ::fcntl(slave_, F_GETFL) | O_NONBLOCK);
    if (::write(slave_, mark.data(), mark.size()) == static_cast<ssize_t>(mark.size())) {
        std::unique_lock<std::mutex> hold(lock_);
        std::size_t at = std::string::npos;
        arrived_.wait_until(hold, std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms),
                            [&] { return (at = screen_.find(mark, from)) != std::string::npos; });
        if (at != std::string::npos) {
            screen_.erase(at, mark.size());
            for (auto& arrival : arrivals_)
                if (arrival.first > at)
                    arrival.first = std::max(at, arrival.first - mark.size());
        }
    } else {
        poll_until(
            [&] {
                int pending = 0;
                std::lock_guard<std::mutex> hold(lock_);
                return !reading_ && ::ioctl(master_, FIONREAD, &pending) == 0 && pending == 0;
            },
            timeout_ms);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::chrono::steady_clock::time_point pty_session::typed_at() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return typed_at_;
}

std::chrono::steady_clock::time_point pty_session::seen_at() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return seen_at_;
}

termios pty_session::mode() const
{
    termios now{};
    ::tcgetattr(slave_, &now);
    return now;
}

bool pty_session::wait_for_key_mode(bool switched, int timeout_ms)
{
    auto out_of_it = [&] { return (mode().c_lflag & ICANON) != 0; };
    return poll_until([&] { return switched ? is_key_mode(mode()) : out_of_it(); }, timeout_ms, 2);
}

void pty_session::signal(int number)
{
    ::kill(program_, number);
}

void pty_session::tell_the_shell(char command)
{
    char done = 0;
    if (::write(commands_, &command, 1) != 1 || ::read(replies_, &done, 1) != 1 || done != command)
        std::abort();
}

void pty_session::foreground()
{
    tell_the_shell('f');
}

void pty_session::background()
{
    tell_the_shell('b');
}

bool pty_session::in_the_foreground() const
{
    return ::tcgetpgrp(master_) == program_;
}

bool pty_session::wait_reading_input(int timeout_ms)
{
    return poll_until([&] { return awaited_input(program_) == 0; }, timeout_ms, 2);
}

bool pty_session::waits_for_a_key() const
{
    std::optional<int> awaited = awaited_input(program_);
    return awaited && *awaited != STDIN_FILENO && is_key_mode(mode());
}

void pty_session::pause_output()
{
    ::tcflow(slave_, TCOOFF);
}

void pty_session::resume_output()
{
    ::tcflow(slave_, TCOON);
}

bool pty_session::wait_stopped(int timeout_ms)
{
    std::string stat_path = "/proc/" + std::to_string(program_) + "/stat";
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
