#pragma once

#include <csignal>
#include <cstddef>

namespace terminal {

// The one wait on a descriptor, for everything the program reads and
// writes on POSIX: with ppoll where the system has it, pselect elsewhere
// (macOS, whose poll does not wait on a terminal), the signal mask swapped
// for the wait alone where one is given.

// Standard input or output may have been left non-blocking (O_NONBLOCK) by
// another program: a tool that crashed at the same terminal, or the writer
// of a pipe. The flag belongs to the open file description, which every
// program at that terminal or pipe shares, so it is not ours to clear. A
// read or write that would block then fails at once; instead, the program
// waits for the descriptor and tries again, as a blocking call would have.
bool would_block(int error);

// Waits as long as it takes for `fd` to be ready to be read, or written,
// through interruptions; false when it cannot be waited on.
enum class ready_to { read, write };
bool wait_until_ready(int fd, ready_to what);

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
