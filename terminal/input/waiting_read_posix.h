#pragma once

#include <csignal>
#include <cstddef>

namespace terminal {

// Waits up to `timeout_ms` (-1: as long as it takes) for `fd` to have bytes
// to read and reads what there is, up to `size` bytes: the one timed wait
// for input, the key wait's and the discard's after a refusal. While it
// waits, the signal mask is `mask` (null: the one in force), so that a
// signal blocked elsewhere can arrive only here.
struct waiting_read {
    // interrupted: by a signal, or woken with nothing to read after all
    // (EAGAIN); the caller looks again.
    enum { bytes, quiet, interrupted, ended, failed } outcome;
    std::size_t size;  // of the bytes read
};
waiting_read read_when_ready(int fd, unsigned char* into, std::size_t size, int timeout_ms,
                             const sigset_t* mask = nullptr);

}  // namespace terminal
