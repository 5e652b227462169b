// Appends every byte its terminal sends to the file named by its argument,
// with the terminal in the key mode but no key reports asked for:
// what a terminal sends for each key on its own.
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
    int out = ::open(argv[1], O_WRONLY | O_CREAT | O_APPEND, 0600);
    termios mode{};
    if (tty < 0 || out < 0 || ::tcgetattr(tty, &mode) != 0)
        return 1;
    mode.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
    mode.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    if (::tcsetattr(tty, TCSANOW, &mode) != 0)
        return 1;
    unsigned char chunk[256];
    for (ssize_t got; (got = ::read(tty, chunk, sizeof chunk)) > 0;)
        if (::write(out, chunk, static_cast<std::size_t>(got)) != got)
            return 1;
    return 0;
}
