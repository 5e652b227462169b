#pragma once

#include <cstddef>

#include "terminal/input/reply.h"

namespace terminal {

class line_source;

// Reads numbers from the input line by line. What is left of a line after a
// number stays for the next number, also when the line reader takes the lines
// after it in between (the line source keeps it aside).
//
// An integer takes its base from its digits (0x1A is 26, 010 is 8) and must
// fit in 32 bits; a double is decimal with an optional exponent and must fit
// in a double. A number is a whole word: it ends at white space or the end of
// the input, and an answer with anything right after its number (2.5 for an
// integer, 1500,50, 09, 7x) is refused whole, never split into a number and
// a rest that would silently answer the next prompt.
class number_reader {
public:
    explicit number_reader(line_source& source) : source_(&source) {}

    reply read(int& target);
    reply read(double& target);

private:
    int peek();
    int get();
    bool skip_space();
    bool at_word_end();
    reply refuse(long line, const refusal& why);

    line_source* source_;
};

// Numbers from standard input.
extern number_reader cin;

}  // namespace terminal
