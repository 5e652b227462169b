/*
 * Takes one whole line of input as an answer, after the number reader has set aside the rest of
 * its own, and refuses it if the field cannot hold it.
 */
#include "terminal/line_reader.h"

#include "terminal/line_source.h"
#include "terminal/number_reader.h"

namespace terminal {

reply read_line(number_reader& numbers, line_source& source, char* field, std::size_t capacity)
{
    source.begin_answer();
    numbers.keep_rest_of_line();
    if (source.peek() == end_of_input)
        return reply::ended;
    long line = source.line_number();

    std::size_t length = 0;
    for (int byte = source.get(); byte != '\n' && byte != end_of_input; byte = source.get()) {
        // A line end of a script saved with CR LF is a line end too.
        if (byte == '\r' && source.peek() == '\n')
            continue;
        if (length + 1 < capacity)
            field[length] = static_cast<char>(byte);
        // Counts bytes that were not stored too, so the whole line is consumed: with a capacity of
        // 8, seven bytes fit and an eighth has it refused.
        ++length;
    }
    if (length + 1 > capacity) {
        numbers.discard_typed_ahead();
        return refuse(source, line, name_too_long);
    }
    field[length] = '\0';
    return reply::accepted;
}

reply read_line(char* field, std::size_t capacity)
{
    return read_line(cin, input, field, capacity);
}

}  // namespace terminal
