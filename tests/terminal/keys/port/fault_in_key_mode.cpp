// A program that holds its terminal in the key mode, as the key wait does,
// and then makes a fault of its own: what the key wait's handlers must
// survive to give the terminal back. It says "in the key mode" once it is,
// and then makes the fault its argument names: "overflow" (its stack),
// "segv" (a null pointer), "bus" (a page of a file that is gone), "ill"
// (an illegal instruction) or "fpe" (an integer divided by zero).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "terminal/keys/port/key_terminal.h"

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

volatile int* volatile nowhere = nullptr;
// Both read at run time, so that the division is made (1 / x the compiler
// turns into comparisons).
volatile int seven = 7, zero = 0;

// Made as the instructions make them, not stopped before by the undefined
// behaviour sanitizer, which would end the process by itself.
__attribute__((no_sanitize("undefined"))) int read_through_a_null_pointer()
{
    return *nowhere;
}

__attribute__((no_sanitize("undefined"))) int divide_by_zero()
{
    return seven / zero;
}

// A page mapped from a file that is then cut to nothing.
int touch_a_page_that_is_gone()
{
    char name[] = "/tmp/payroll-fault-XXXXXX";
    int fd = ::mkstemp(name);
    if (fd < 0 || ::ftruncate(fd, 4096) != 0)
        return 2;
    ::unlink(name);
    void* page = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
    if (page == MAP_FAILED || ::ftruncate(fd, 0) != 0)
        return 2;
    return *static_cast<volatile char*>(page);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    terminal::spare_keys spare;
    terminal::key_terminal tty(spare);
    if (!tty)
        return 2;
    constexpr char said[] = "in the key mode\n";
    if (::write(STDOUT_FILENO, said, sizeof said - 1) != sizeof said - 1)
        return 2;
    const char* fault = argv[1];
    if (std::strcmp(fault, "overflow") == 0)
        return static_cast<int>(deeper(0));
    if (std::strcmp(fault, "segv") == 0)
        return read_through_a_null_pointer();
    if (std::strcmp(fault, "bus") == 0)
        return touch_a_page_that_is_gone();
    if (std::strcmp(fault, "ill") == 0)
        __builtin_trap();
    if (std::strcmp(fault, "fpe") == 0)
        return divide_by_zero();
    return 2;
}
