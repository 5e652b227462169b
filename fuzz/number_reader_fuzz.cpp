// The number reader over arbitrary lines: every read ends, and reading
// stops for good once the input is over or an answer was refused.
#include <cstdint>
#include <cstdlib>

#include "fuzz/memory_input.h"
#include "terminal/input/line_source.h"
#include "terminal/input/number_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses, bit by bit, which reads are of integers.
    std::uint8_t kinds = data[0];
    int fd = memory_input(data + 1, size - 1);
    terminal::line_source source(fd);
    terminal::number_reader numbers(source);

    terminal::reply got = terminal::reply::accepted;
    std::size_t reads = 0;
    for (; got == terminal::reply::accepted; reads++) {
        // Every accepted number takes at least one byte.
        if (reads > size)
            std::abort();
        if (kinds & (1u << (reads % 8))) {
            int value = 0;
            got = numbers.read(value);
        } else {
            double value = 0;
            got = numbers.read(value);
        }
    }
    if (got == terminal::reply::retry)
        std::abort();  // only a terminal is asked again
    int value = 0;
    if (numbers.read(value) != terminal::reply::ended)
        std::abort();  // the input stays ended
    ::close(fd);
    return 0;
}
