#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

// Bytes held in memory behind a file descriptor, so the readers take them
// exactly as they take standard input.
inline int memory_input(const std::uint8_t* data, std::size_t size)
{
    int fd = ::memfd_create("fuzz-input", MFD_CLOEXEC);
    for (std::size_t done = 0; done < size;) {
        ssize_t put = ::write(fd, data + done, size - done);
        if (put <= 0)
            break;
        done += static_cast<std::size_t>(put);
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}
