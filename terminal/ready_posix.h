#pragma once

namespace terminal {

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

}  // namespace terminal
