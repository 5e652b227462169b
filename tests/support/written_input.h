#pragma once

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace testing_support {

// The read end of a pipe that a thread of the test writes while the reader
// reads it, so that any amount can pass without being held whole, and the
// reader meets the pipe empty where a slow writer would leave it so.
class written_input {
public:
    // The next piece to write; false when there is none left and the pipe
    // is to end.
    using pieces = std::function<bool(std::string&)>;
    struct pace {
        // Before each piece, the writer waits until the reader has taken
        // everything before it: a reader that wants more finds nothing.
        bool drained = false;
        // The read end is left O_NONBLOCK, as a writer may leave it.
        bool nonblocking = false;
    };

    written_input(pieces next, pace how) : pace_(how)
    {
        // A program the test starts gets the read end alone.
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        read_end_ = ends[0];
        write_end_ = ends[1];
        if (how.nonblocking)
            ::fcntl(read_end_, F_SETFL, ::fcntl(read_end_, F_GETFL) | O_NONBLOCK);
        writer_ = std::thread([this, next = std::move(next)] { write_all(next); });
    }
    // The pieces in turn.
    written_input(std::vector<std::string> parts, pace how)
        : written_input(
              [parts = std::move(parts), at = std::size_t{0}](std::string& piece) mutable {
                  if (at == parts.size())
                      return false;
                  piece = parts[at++];
                  return true;
              },
              how)
    {
    }
    ~written_input()
    {
        stopping_ = true;
        ::close(read_end_);  // a writer blocked on a full pipe fails and ends
        writer_.join();
    }
    written_input(const written_input&) = delete;
    written_input& operator=(const written_input&) = delete;

    int fd() const { return read_end_; }

    // `text` a byte at a time.
    static std::vector<std::string> bytewise(const std::string& text)
    {
        std::vector<std::string> parts;
        for (char c : text)
            parts.emplace_back(1, c);
        return parts;
    }

private:
    void write_all(const pieces& next)
    {
        // A reader that stops early must not end the test: the write fails
        // instead.
        sigset_t pipe_signal;
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
        std::string piece;
        while (!stopping_ && next(piece)) {
            if (pace_.drained)
                wait_drained();
            for (std::size_t done = 0; done < piece.size() && !stopping_;) {
                ssize_t put = ::write(write_end_, piece.data() + done, piece.size() - done);
                if (put <= 0)
                    break;
                done += static_cast<std::size_t>(put);
            }
        }
        ::close(write_end_);
    }
    void wait_drained()
    {
        int held = 0;
        while (!stopping_ && ::ioctl(write_end_, FIONREAD, &held) == 0 && held > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        // The reader, having taken it, has a moment to ask again.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }

    pace pace_;
    int read_end_ = -1;
    int write_end_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread writer_;
};

// 64 MiB of `filler` between `head` and `tail`, written as the reader takes
// it, never held whole: a line far longer than any answer.
inline written_input huge_input(const std::string& head, char filler, const std::string& tail)
{
    constexpr int pieces = 1024;  // of 64 KiB
    return written_input(
        [=, at = 0](std::string& piece) mutable {
            if (at > pieces + 1)
                return false;
            if (at == 0)
                piece = head;
            else if (at <= pieces)
                piece.assign(64 * 1024, filler);
            else
                piece = tail;
            at++;
            return true;
        },
        {});
}

// What a reader may hold of such a line: a small fraction of it.
inline constexpr std::size_t small_memory = 512 * 1024;

}  // namespace testing_support
