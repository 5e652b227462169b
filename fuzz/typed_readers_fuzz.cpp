// The number reader and the line reader over arbitrary input from a
// terminal, where a refused answer is asked again: every read either takes
// at least one byte or reports the end, so asking again can never loop.
#include <cstdint>
#include <cstdlib>

#include "fuzz/memory_input.h"
#include "terminal/input/line_reader.h"
#include "terminal/input/line_source.h"
#include "terminal/input/number_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses, two bits a read, what each read asks for.
    std::uint8_t kinds = data[0];
    int fd = memory_input(data + 1, size - 1);
    terminal::line_source source(fd, true);
    terminal::number_reader numbers(source);

    // Each byte is taken once from the input and at most once more from
    // the line the number reader sets aside.
    const std::size_t most_reads = 2 * size + 2;
    terminal::reply got = terminal::reply::accepted;
    for (std::size_t reads = 0; got != terminal::reply::ended; reads++) {
        if (reads > most_reads)
            std::abort();
        switch ((kinds >> (2 * (reads % 4))) & 3) {
        case 0: {
            int value = 0;
            got = numbers.read(value);
            break;
        }
        case 1: {
            char name[25];
            got = terminal::read_line(source, name, sizeof name);
            break;
        }
        default: {
            double value = 0;
            got = numbers.read(value);
            break;
        }
        }
        if (got == terminal::reply::refused)
            std::abort();  // a terminal asks again, it never ends the input
    }
    ::close(fd);
    return 0;
}
