#include "terminal/keys/typed_ahead_posix.h"

#include "terminal/output/shown_text.h"

namespace terminal {

namespace {

// A line end echoes as itself; every other control character as ^X, so
// that keys typed ahead never act on the terminal.
void echo_byte(std::string& echo, unsigned char byte)
{
    if (byte == '\n')
        echo += '\n';
    else
        append_shown(echo, byte);
}

// Takes back the last byte typed, and its echo as ECHOE does.
void erase_last(typed_ahead& got, const termios& mode)
{
    unsigned char erased = static_cast<unsigned char>(got.line.back());
    got.line.pop_back();
    if ((mode.c_lflag & ECHO) && (mode.c_lflag & ECHOE))
        for (std::size_t k = shown_as_caret(erased) ? 2 : 1; k > 0; k--)
            got.echo += "\b \b";
}

}  // namespace

typed_ahead as_line_mode_would_take(std::span<const unsigned char> bytes, const termios& mode)
{
    typed_ahead got;
    bool echo = (mode.c_lflag & ECHO) != 0;
    bool editing = (mode.c_lflag & ICANON) != 0;
    std::size_t line_start = 0;  // where the line being typed began in got.line
    for (unsigned char byte : bytes) {
        if (byte == '\r' && (mode.c_iflag & IGNCR))
            continue;
        if (byte == '\r' && (mode.c_iflag & ICRNL))
            byte = '\n';
        else if (byte == '\n' && (mode.c_iflag & INLCR))
            byte = '\r';

        // A disabled control character is 0, which must not match a NUL.
        if (editing && byte != 0 && byte == mode.c_cc[VERASE]) {
            if (got.line.size() > line_start)
                erase_last(got, mode);
            continue;
        }
        if (editing && byte != 0 && byte == mode.c_cc[VKILL]) {
            while (got.line.size() > line_start)
                erase_last(got, mode);
            continue;
        }
        got.line += static_cast<char>(byte);
        if (byte == '\n')
            line_start = got.line.size();
        if (echo || (byte == '\n' && (mode.c_lflag & ECHONL)))
            echo_byte(got.echo, byte);
    }
    return got;
}

}  // namespace terminal
