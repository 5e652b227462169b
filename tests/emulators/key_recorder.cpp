// Appends every byte its terminal sends to the file named by its argument,
// with the terminal in the key mode: key_recorder FILE [--reports]. On its
// own, no key reports are asked for: what a terminal sends for each key
// in its plain mode. With --reports, the program's own query round asks
// first, and whatever key reports it finds are switched on as the key
// wait switches them; their name goes to FILE.reports: kitty_protocol,
// modified_keys or plain.
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "terminal/ready_posix.h"
#include "terminal/keys/port/key_mode_posix.h"
#include "terminal/keys/wait/key_query.h"
#include "terminal/keys/wait/terminal_port.h"
#include "terminal/output/output.h"

namespace {

// The recorder's terminal, already in the key mode, for the query round.
class recorder_terminal final : public terminal::terminal_port {
public:
    explicit recorder_terminal(int tty) : tty_(tty) {}
    arrival read(terminal::held_bytes& into, int timeout_ms) override
    {
        unsigned char chunk[4096];
        for (;;) {
            terminal::waiting_read got = terminal::read_when_ready(tty_, chunk, sizeof chunk, timeout_ms);
            switch (got.outcome) {
            case terminal::waiting_read::bytes: into.receive(std::span(chunk, got.size)); return arrival::bytes;
            case terminal::waiting_read::quiet: return arrival::quiet;
            case terminal::waiting_read::interrupted: continue;
            default: return arrival::failed;
            }
        }
    }
    clock::time_point now() const override { return clock::now(); }
    void write(std::string_view text) override { terminal::write_fully(tty_, text.data(), text.size()); }
    std::size_t pending() override
    {
        int waiting = 0;
        return ::ioctl(tty_, FIONREAD, &waiting) == 0 && waiting > 0 ? static_cast<std::size_t>(waiting) : 0;
    }
    bool lost() const override { return false; }
    bool restore() override { return true; }

private:
    int tty_;
};

const char* name_of(terminal::key_reports reports)
{
    switch (reports) {
    case terminal::key_reports::kitty: return "kitty_protocol";
    case terminal::key_reports::modified_keys: return "modified_keys";
    default: return "plain";
    }
}

}  // namespace

int main(int argc, char** argv)
{
    bool reports = argc == 3 && std::strcmp(argv[2], "--reports") == 0;
    if (argc != 2 && !reports)
        return 2;
    int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
    int out = ::open(argv[1], O_WRONLY | O_CREAT | O_APPEND, 0600);
    termios found{};
    if (tty < 0 || out < 0 || ::tcgetattr(tty, &found) != 0)
        return 1;
    termios mode = terminal::key_mode_of(found);
    if (::tcsetattr(tty, TCSANOW, &mode) != 0)
        return 1;
    if (reports) {
        // The answers stay in `answers`: only the keys pressed after them
        // are recorded.
        recorder_terminal port(tty);
        terminal::held_bytes answers;
        terminal::report_switches found = terminal::ask_for_key_reports(port, answers, {mode.c_cc[VERASE]});
        // The recorder ends when its terminal closes: nothing to switch off.
        port.write(found.on);
        std::ofstream(std::string(argv[1]) + ".reports") << name_of(found.reports) << '\n';
    }
    unsigned char chunk[256];
    for (ssize_t got; (got = ::read(tty, chunk, sizeof chunk)) > 0;)
        if (::write(out, chunk, static_cast<std::size_t>(got)) != got)
            return 1;
    return 0;
}
