// Appends to the file named by its argument what the terminal answers about
// the modes a program could have left switched (the alternate screen, mouse
// reporting, bracketed paste, as mode reports, and kitty's keyboard flags),
// then its primary device attributes, which it gives last, and a line end:
// the terminal's state as a script left it.
#include <poll.h>
#include <string>
#include <unistd.h>

#include "emulators/raw_terminal.h"

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    std::string answers;
    {
        raw_terminal tty;
        const std::string queries = "\x1b[?1049$p\x1b[?1000$p\x1b[?2004$p\x1b[?u\x1b[c";
        if (tty.fd() < 0 || ::write(tty.fd(), queries.data(), queries.size()) != static_cast<ssize_t>(queries.size()))
            return 1;
        // Up to the primary attributes, ESC [ ? ... c (or its 8-bit form),
        // or five seconds of silence.
        for (;;) {
            pollfd in{tty.fd(), POLLIN, 0};
            char byte;
            if (::poll(&in, 1, 5000) != 1 || ::read(tty.fd(), &byte, 1) != 1)
                break;
            answers += byte;
            std::size_t attributes = answers.rfind('?');
            if (byte == 'c' && attributes != std::string::npos && attributes > 0 &&
                (answers[attributes - 1] == '[' || static_cast<unsigned char>(answers[attributes - 1]) == 0x9b))
                break;
        }
    }
    std::string shown;
    for (unsigned char byte : answers) {
        if (byte == 0x1b)
            shown += "ESC";
        else if (byte >= 0x80 || byte < 0x20)
            shown += "<" + std::to_string(byte) + ">";
        else
            shown += static_cast<char>(byte);
    }
    return append_line(argv[1], shown + "\n") ? 0 : 1;
}
