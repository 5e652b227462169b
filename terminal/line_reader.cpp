#include "terminal/line_reader.h"

#include "terminal/line_source.h"
#include "terminal/number_reader.h"
#include "terminal/output.h"

namespace terminal {

reply read_line(char* field, std::size_t capacity)
{
    cout.flush();
    cin.keep_rest_of_line();
    if (input.peek() == end_of_input)
        return reply::ended;
    long line = input.line_number();

    std::size_t length = 0;
    for (int byte = input.get(); byte != '\n' && byte != end_of_input; byte = input.get()) {
        if (length + 1 < capacity)
            field[length] = static_cast<char>(byte);
        ++length;
    }
    if (length + 1 > capacity)
        return refuse(line, name_too_long);
    field[length] = '\0';
    return reply::accepted;
}

}  // namespace terminal
