// Appends the terminal's cursor position (row;column, as the terminal
// reports it to CSI 6 n) to the file named by its argument.
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
    termios found{};
    if (tty < 0 || ::tcgetattr(tty, &found) != 0)
        return 1;
    termios mode = found;
    mode.c_lflag &= ~(ICANON | ECHO);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    ::tcsetattr(tty, TCSANOW, &mode);
    if (::write(tty, "\x1b[6n", 4) != 4)
        return 1;
    // The answer is ESC [ row ; column R.
    std::string answer;
    for (char byte; answer.size() < 32 && ::read(tty, &byte, 1) == 1 && byte != 'R';)
        answer += byte;
    ::tcsetattr(tty, TCSANOW, &found);
    std::size_t start = answer.find('[');
    if (start == std::string::npos)
        return 1;
    std::string line = answer.substr(start + 1) + "\n";
    int out = ::open(argv[1], O_WRONLY | O_CREAT | O_APPEND, 0600);
    return out >= 0 && ::write(out, line.data(), line.size()) == static_cast<ssize_t>(line.size()) ? 0 : 1;
}
