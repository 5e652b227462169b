#include "terminal/input/line_reader.h"

#include "terminal/input/line_source.h"

namespace terminal {

reply read_line(line_source& source, char* field, std::size_t capacity)
{
    using enum line_source::reader;
    source.begin_answer();
    source.set_aside_rest_of_line();
    if (source.peek(lines) == end_of_input)
        return reply::ended;
    long line = source.line_number(lines);

    std::size_t length = 0;
    for (int byte = source.get(lines); byte != '\n' && byte != end_of_input; byte = source.get(lines)) {
        // A line end of a script saved with CR LF is a line end too.
        if (byte == '\r' && source.peek(lines) == '\n')
            continue;
        if (length + 1 < capacity)
            field[length] = static_cast<char>(byte);
        ++length;
    }
    if (length + 1 > capacity)
        return refuse(source, line, name_too_long);
    field[length] = '\0';
    return reply::accepted;
}

reply read_line(char* field, std::size_t capacity)
{
    return read_line(input, field, capacity);
}

}  // namespace terminal
