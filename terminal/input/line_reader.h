#pragma once

#include <cstddef>

#include "terminal/input/reply.h"

namespace terminal {

class line_source;

// Takes the next whole line of `source` into `field` (at most `capacity` - 1
// bytes and a terminating zero byte), spaces kept, line end (LF or CR LF)
// dropped. Whatever the number reader left of its line stays for its next
// number. A line too long for the field is refused, never cut short or
// written past it, and so is a line holding a zero byte, where the text
// would end; at a terminal what was typed ahead goes with it. At the end of
// input the field is left as it was.
reply read_line(line_source& source, char* field, std::size_t capacity);

// The same on standard input.
reply read_line(char* field, std::size_t capacity);

}  // namespace terminal
