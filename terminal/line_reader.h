#pragma once

#include <cstddef>

#include "terminal/reply.h"

namespace terminal {

// Takes the next whole line of input into `field` (at most `capacity` - 1
// bytes and a terminating zero byte), spaces kept, line end dropped. Whatever
// the number reader still holds of its line stays for the next number. A line
// too long for the field is refused, never cut short or written past it; at
// the end of input the field is left as it was.
reply read_line(char* field, std::size_t capacity);

}  // namespace terminal
