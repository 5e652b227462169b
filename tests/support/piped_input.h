#pragma once

#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace testing_support {

// The read end of a pipe that holds `text` and then ends, like a script
// piped into the program.
class piped_input {
public:
    explicit piped_input(const std::string& text)
    {
        int ends[2];
        if (::pipe(ends) != 0)
            throw std::runtime_error("pipe");
        ::fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
        if (::write(ends[1], text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            throw std::runtime_error("the text does not fit in a pipe");
        ::close(ends[1]);
        fd_ = ends[0];
    }
    ~piped_input() { ::close(fd_); }
    piped_input(const piped_input&) = delete;
    piped_input& operator=(const piped_input&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Lines as a terminal's line mode hands them over: each read gives one,
// and no more; then the input ends.
class typed_input {
public:
    explicit typed_input(const std::vector<std::string>& lines)
    {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0)
            throw std::runtime_error("socketpair");
        for (const std::string& line : lines)
            if (::write(ends[1], line.data(), line.size()) != static_cast<ssize_t>(line.size()))
                throw std::runtime_error("the lines do not fit in a socket");
        ::close(ends[1]);
        fd_ = ends[0];
    }
    ~typed_input() { ::close(fd_); }
    typed_input(const typed_input&) = delete;
    typed_input& operator=(const typed_input&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

}  // namespace testing_support
