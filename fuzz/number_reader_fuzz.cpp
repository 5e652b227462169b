// The number reader over arbitrary lines: every read ends, reading stops for
// good once the input is over or an answer was refused, and the answers do
// not depend on how the bytes arrive: whole, or in pieces from a pipe left
// non-blocking, with the reader finding it empty before each piece.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/memory_input.h"
#include "terminal/input/line_source.h"
#include "terminal/input/number_reader.h"
#include "tests/support/written_input.h"

namespace {

using answers = std::vector<std::pair<terminal::reply, double>>;

// The reads of the numbers in `fd`, integers where `kinds` has a bit set.
answers read_all(int fd, std::uint8_t kinds, std::size_t most)
{
    terminal::line_source source(fd, false);
    terminal::number_reader numbers(source);
    answers got;
    terminal::reply last = terminal::reply::accepted;
    for (std::size_t reads = 0; last == terminal::reply::accepted; reads++) {
        // Every accepted number takes at least one byte.
        if (reads > most)
            std::abort();
        double value = 0;
        if (kinds & (1u << (reads % 8))) {
            int whole = 0;
            last = numbers.read(whole);
            value = whole;
        } else {
            last = numbers.read(value);
        }
        got.emplace_back(last, value);
    }
    if (last == terminal::reply::retry)
        std::abort();  // only a terminal is asked again
    int value = 0;
    if (numbers.read(value) != terminal::reply::ended)
        std::abort();  // the input stays ended
    return got;
}

// The bytes in pieces of 1 to 8, each piece's size from its first byte.
std::vector<std::string> pieces_of(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < size;) {
        std::size_t length = 1 + data[at] % 8;
        if (length > size - at)
            length = size - at;
        pieces.emplace_back(reinterpret_cast<const char*>(data + at), length);
        at += length;
    }
    return pieces;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses, bit by bit, which reads are of integers.
    std::uint8_t kinds = data[0];
    int fd = memory_input(data + 1, size - 1);
    answers whole = read_all(fd, kinds, size);
    ::close(fd);

    // A writer the reader waits for is slow: every other input, by its
    // length, so that the fuzzer still runs fast.
    if (size % 2 == 1) {
        testing_support::written_input slow(pieces_of(data + 1, size - 1), {.drained = true, .nonblocking = true});
        if (read_all(slow.fd(), kinds, size) != whole)
            std::abort();
    }
    return 0;
}
