#include "terminal/input/line_reader.h"

#include "terminal/input/line_source.h"

namespace terminal {

reply read_line(line_source& source, char* field, std::size_t capacity)
{
    using enum line_source::reader;
    source.begin_answer();
    long rest_line = source.line_number(lines);
    if (!source.set_aside_rest_of_line())
        return refuse(source, rest_line, rest_of_line_too_long, line_source::set_aside_capacity);
    if (source.peek(lines) == end_of_input)
        return reply::ended;
    long line = source.line_number(lines);

    std::size_t length = 0;
    bool zero_byte = false;
    for (int byte = source.get(lines); byte != '\n' && byte != end_of_input; byte = source.get(lines)) {
        // A line end of a script saved with CR LF is a line end too.
        if (byte == '\r' && source.peek(lines) == '\n')
            continue;
        // The name would end there, and the rest of it would be lost.
        zero_byte = zero_byte || byte == '\0';
        if (length + 1 < capacity)
            field[length] = static_cast<char>(byte);
        ++length;
    }
    if (zero_byte)
        return refuse(source, line, name_with_zero_byte);
    if (length + 1 > capacity)
        return refuse(source, line, name_too_long, capacity - 1);
    field[length] = '\0';
    return reply::accepted;
}

reply read_line(char* field, std::size_t capacity)
{
    return read_line(input, field, capacity);
}

}  // namespace terminal
