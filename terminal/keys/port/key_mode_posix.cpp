#include "terminal/keys/port/key_mode_posix.h"

#include <unistd.h>

namespace terminal {

termios key_mode_of(const termios& found)
{
    termios mode = found;
    mode.c_lflag &= ~ICANON;  // each key at once, not a line at a time
    mode.c_cc[VMIN] = 1;      // a read returns as soon as one byte is there
    mode.c_cc[VTIME] = 0;     // and waits as long as it takes
    mode.c_lflag &= ~ECHO;    // the key is not shown
    mode.c_lflag &= ~ISIG;    // Ctrl+C, Ctrl+\ and Ctrl+Z are keys, not signals
    mode.c_lflag &= ~IEXTEN;  // so are Ctrl+V and Ctrl+O
    mode.c_iflag &= ~IXON;    // and Ctrl+S and Ctrl+Q
    mode.c_iflag &= ~ICRNL;   // Enter stays 13, apart from Ctrl+J's 10
    mode.c_iflag &= ~INLCR;   // and Ctrl+J stays 10
    mode.c_iflag &= ~IGNCR;   // and Enter is never dropped
    mode.c_iflag &= ~ISTRIP;  // the bytes of a character stay whole
    return mode;
}

bool is_found_mode(const termios& found, const termios& now)
{
    return now.c_lflag == found.c_lflag && now.c_iflag == found.c_iflag && now.c_cc[VMIN] == found.c_cc[VMIN] &&
           now.c_cc[VTIME] == found.c_cc[VTIME];
}

line_discipline discipline_of(const termios& mode)
{
    auto on = [](tcflag_t flags, tcflag_t flag) { return (flags & flag) != 0; };
    auto character = [&](int which) {
        cc_t c = mode.c_cc[which];
        return static_cast<unsigned char>(c == _POSIX_VDISABLE ? 0 : c);
    };
    line_discipline d;
    d.editing = on(mode.c_lflag, ICANON);
    d.echo = on(mode.c_lflag, ECHO);
    d.echo_erase = on(mode.c_lflag, ECHOE);
    d.echo_kill = on(mode.c_lflag, ECHOK);
#ifdef ECHOKE
    d.echo_kill_erase = on(mode.c_lflag, ECHOKE);
#endif
    d.echo_newline = on(mode.c_lflag, ECHONL);
    d.signals = on(mode.c_lflag, ISIG);
    d.extensions = on(mode.c_lflag, IEXTEN);
    d.keep_on_signal = on(mode.c_lflag, NOFLSH);
    d.cr_to_nl = on(mode.c_iflag, ICRNL);
    d.nl_to_cr = on(mode.c_iflag, INLCR);
    d.ignore_cr = on(mode.c_iflag, IGNCR);
    d.strip = on(mode.c_iflag, ISTRIP);
    d.flow_control = on(mode.c_iflag, IXON);
#ifdef IUTF8
    d.utf8 = on(mode.c_iflag, IUTF8);
#endif
    d.erase = character(VERASE);
    d.kill = character(VKILL);
    d.end_of_file = character(VEOF);
    d.end_of_line = character(VEOL);
    d.interrupt = character(VINTR);
    d.quit = character(VQUIT);
    d.suspend = character(VSUSP);
    d.start = character(VSTART);
    d.stop = character(VSTOP);
#ifdef VWERASE
    d.word_erase = character(VWERASE);
#endif
#ifdef VLNEXT
    d.literal_next = character(VLNEXT);
#endif
#ifdef VREPRINT
    d.reprint = character(VREPRINT);
#endif
#ifdef VEOL2
    d.end_of_line_2 = character(VEOL2);
#endif
#ifdef VERASE2
    d.erase_2 = character(VERASE2);
#endif
#ifdef VSTATUS
    d.status = character(VSTATUS);
#endif
#ifdef VDSUSP
    d.delayed_suspend = character(VDSUSP);
#endif
    return d;
}

bool is_linux_console(unsigned major, unsigned minor)
{
    // Major 4 holds the virtual consoles below 64, and the serial ports
    // from 64 on; 0 is the current console, never a terminal's own number.
    constexpr unsigned tty_major = 4;
    constexpr unsigned first_serial_minor = 64;
    return major == tty_major && minor > 0 && minor < first_serial_minor;
}

}  // namespace terminal
