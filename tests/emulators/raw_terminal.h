#pragma once

#include <fcntl.h>
#include <string>
#include <termios.h>
#include <unistd.h>

// The helpers' own terminal, its line editing and echo off so that they
// read what the terminal answers them, its mode put back as they end.
class raw_terminal {
public:
    raw_terminal() : fd_(::open("/dev/tty", O_RDWR | O_NOCTTY))
    {
        if (fd_ < 0 || ::tcgetattr(fd_, &found_) != 0) {
            fd_ = -1;
            return;
        }
        termios mode = found_;
        mode.c_lflag &= ~(ICANON | ECHO);
        mode.c_cc[VMIN] = 1;
        mode.c_cc[VTIME] = 0;
        ::tcsetattr(fd_, TCSANOW, &mode);
    }
    ~raw_terminal()
    {
        if (fd_ >= 0)
            ::tcsetattr(fd_, TCSANOW, &found_);
    }
    raw_terminal(const raw_terminal&) = delete;
    raw_terminal& operator=(const raw_terminal&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
    termios found_{};
};

// Appends `line` to the file named `path`: true when all of it went.
inline bool append_line(const char* path, const std::string& line)
{
    int out = ::open(path, O_WRONLY | O_CREAT | O_APPEND, 0600);
    bool written = out >= 0 && ::write(out, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    if (out >= 0)
        ::close(out);
    return written;
}
