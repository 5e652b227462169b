// A program that holds its terminal in the key mode, as the key wait does,
// and then overflows its own stack: what the key wait's fault handler must
// survive to give the terminal back. It says "in the key mode" once it is.
#include <unistd.h>

#include "terminal/keys/key_terminal.h"

namespace {

// Far deeper than any stack: the compiler cannot know it.
volatile long depth_limit = 1L << 40;

// Each call holds a frame the compiler cannot fold away.
long deeper(long depth)
{
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    return depth < depth_limit ? deeper(depth + 1) + frame[0] : 0;
}

}  // namespace

int main()
{
    terminal::kept_between_waits kept;
    terminal::key_terminal tty(kept);
    if (!tty)
        return 2;
    constexpr char said[] = "in the key mode\n";
    if (::write(STDOUT_FILENO, said, sizeof said - 1) != sizeof said - 1)
        return 2;
    return static_cast<int>(deeper(0));
}
