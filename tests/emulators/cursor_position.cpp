// Appends the terminal's cursor position (row;column, as the terminal
// reports it to CSI 6 n) to the file named by its argument.
#include <string>
#include <unistd.h>

#include "emulators/raw_terminal.h"

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    std::string answer;
    {
        raw_terminal tty;
        if (tty.fd() < 0 || ::write(tty.fd(), "\x1b[6n", 4) != 4)
            return 1;
        // The answer is ESC [ row ; column R.
        for (char byte; answer.size() < 32 && ::read(tty.fd(), &byte, 1) == 1 && byte != 'R';)
            answer += byte;
    }
    std::size_t start = answer.find('[');
    if (start == std::string::npos)
        return 1;
    return append_line(argv[1], answer.substr(start + 1) + "\n") ? 0 : 1;
}
