// The key mode and the line mode as the terminal's own settings say them:
// translations of a termios, tested without a terminal but for the one a
// pseudo-terminal starts with.
#include "terminal/keys/port/key_mode_posix.h"

#include <cerrno>
#include <cstring>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/usual_line_mode.h"

namespace {

// The mode a new pseudo-terminal starts in, as a terminal emulator's is.
termios fresh_terminal_mode()
{
    int master = -1, slave = -1;
    termios mode{};
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
        ::tcgetattr(slave, &mode);
        ::close(master);
        ::close(slave);
    }
    return mode;
}

// Every key arrives at once and as itself, and nothing else of the mode
// changes: output, the line's speed and size, the editing characters.
TEST(key_mode, switches_off_what_would_take_a_key_and_keeps_the_rest)
{
    termios found = fresh_terminal_mode();
    found.c_iflag |= IUTF8 | INLCR | IGNCR | ISTRIP;
    termios key = terminal::key_mode_of(found);
    struct flag {
        const char* name;
        tcflag_t termios::*field;
        tcflag_t bit;
    };
    for (const flag& off : {flag{"ICANON", &termios::c_lflag, ICANON}, flag{"ECHO", &termios::c_lflag, ECHO},
                            flag{"ISIG", &termios::c_lflag, ISIG}, flag{"IEXTEN", &termios::c_lflag, IEXTEN},
                            flag{"IXON", &termios::c_iflag, IXON}, flag{"ICRNL", &termios::c_iflag, ICRNL},
                            flag{"INLCR", &termios::c_iflag, INLCR}, flag{"IGNCR", &termios::c_iflag, IGNCR},
                            flag{"ISTRIP", &termios::c_iflag, ISTRIP}}) {
        EXPECT_NE(0u, found.*off.field & off.bit) << off.name << " was on";
        EXPECT_EQ(0u, key.*off.field & off.bit) << off.name << " is off";
    }
    EXPECT_EQ(1, key.c_cc[VMIN]);
    EXPECT_EQ(0, key.c_cc[VTIME]);
    tcflag_t changed_local = ICANON | ECHO | ISIG | IEXTEN;
    tcflag_t changed_input = IXON | ICRNL | INLCR | IGNCR | ISTRIP;
    EXPECT_EQ(found.c_lflag & ~changed_local, key.c_lflag);
    EXPECT_EQ(found.c_iflag & ~changed_input, key.c_iflag);
    EXPECT_EQ(found.c_oflag, key.c_oflag);
    EXPECT_EQ(found.c_cflag, key.c_cflag);
    EXPECT_EQ(found.c_cc[VERASE], key.c_cc[VERASE]);
    EXPECT_EQ(found.c_cc[VINTR], key.c_cc[VINTR]);
}

// What the switch changes must all be back; what it never touches does not
// count.
TEST(key_mode, the_found_mode_is_back_only_when_all_the_switch_changed_is)
{
    termios found = fresh_terminal_mode();
    EXPECT_TRUE(terminal::is_found_mode(found, found));
    EXPECT_FALSE(terminal::is_found_mode(found, terminal::key_mode_of(found)));
    auto changed = [&](auto change) {
        termios now = found;
        change(now);
        return terminal::is_found_mode(found, now);
    };
    EXPECT_FALSE(changed([](termios& m) { m.c_lflag &= ~ECHO; }));
    EXPECT_FALSE(changed([](termios& m) { m.c_iflag &= ~ICRNL; }));
    EXPECT_FALSE(changed([](termios& m) { m.c_cc[VMIN] = 0; }));
    EXPECT_FALSE(changed([](termios& m) { m.c_cc[VTIME] = 5; }));
    EXPECT_TRUE(changed([](termios& m) { m.c_oflag ^= ONLCR; }));
}

// A new pseudo-terminal's mode is the usual line mode, character by
// character.
TEST(line_mode, of_a_fresh_terminal_is_the_usual_one)
{
    termios mode = fresh_terminal_mode();
    terminal::line_discipline got = terminal::discipline_of(mode);
    terminal::line_discipline usual = testing_support::usual_line_mode(false);
    mode.c_iflag |= IUTF8;
    EXPECT_TRUE(terminal::discipline_of(mode).utf8);
    EXPECT_FALSE(got.utf8);
    struct rule {
        const char* name;
        bool terminal::line_discipline::*member;
    };
    for (const rule& r : {rule{"editing", &terminal::line_discipline::editing}, rule{"echo", &terminal::line_discipline::echo},
                          rule{"echo_erase", &terminal::line_discipline::echo_erase},
                          rule{"echo_kill", &terminal::line_discipline::echo_kill},
                          rule{"echo_kill_erase", &terminal::line_discipline::echo_kill_erase},
                          rule{"echo_newline", &terminal::line_discipline::echo_newline},
                          rule{"signals", &terminal::line_discipline::signals},
                          rule{"extensions", &terminal::line_discipline::extensions},
                          rule{"keep_on_signal", &terminal::line_discipline::keep_on_signal},
                          rule{"cr_to_nl", &terminal::line_discipline::cr_to_nl},
                          rule{"nl_to_cr", &terminal::line_discipline::nl_to_cr},
                          rule{"ignore_cr", &terminal::line_discipline::ignore_cr},
                          rule{"strip", &terminal::line_discipline::strip},
                          rule{"flow_control", &terminal::line_discipline::flow_control}})
        EXPECT_EQ(usual.*r.member, got.*r.member) << r.name;
    struct character {
        const char* name;
        unsigned char terminal::line_discipline::*member;
    };
    for (const character& c :
         {character{"erase", &terminal::line_discipline::erase}, character{"word_erase", &terminal::line_discipline::word_erase},
          character{"kill", &terminal::line_discipline::kill}, character{"end_of_file", &terminal::line_discipline::end_of_file},
          character{"literal_next", &terminal::line_discipline::literal_next},
          character{"reprint", &terminal::line_discipline::reprint},
          character{"interrupt", &terminal::line_discipline::interrupt},
          character{"quit", &terminal::line_discipline::quit}, character{"suspend", &terminal::line_discipline::suspend},
          character{"start", &terminal::line_discipline::start}, character{"stop", &terminal::line_discipline::stop}})
        EXPECT_EQ(usual.*c.member, got.*c.member) << c.name;
    // The line ends beyond a line feed are switched off there.
    EXPECT_EQ(0, got.end_of_line);
    EXPECT_EQ(0, got.end_of_line_2);
}

// A flag of the terminal's mode is the rule it names, each alone; a
// switched-off character is 0, never the NUL it would otherwise match.
TEST(line_mode, follows_each_flag_and_character_alone)
{
    termios none{};
    for (int k = 0; k < NCCS; k++)
        none.c_cc[k] = _POSIX_VDISABLE;
    terminal::line_discipline nothing = terminal::discipline_of(none);
    EXPECT_FALSE(nothing.editing || nothing.echo || nothing.signals || nothing.cr_to_nl || nothing.flow_control);
    EXPECT_EQ(0, nothing.erase);
    EXPECT_EQ(0, nothing.interrupt);

    struct flag {
        tcflag_t termios::*field;
        tcflag_t bit;
        bool terminal::line_discipline::*member;
    };
    for (const flag& f : {flag{&termios::c_lflag, ICANON, &terminal::line_discipline::editing},
                          flag{&termios::c_lflag, ECHONL, &terminal::line_discipline::echo_newline},
                          flag{&termios::c_lflag, NOFLSH, &terminal::line_discipline::keep_on_signal},
                          flag{&termios::c_iflag, INLCR, &terminal::line_discipline::nl_to_cr},
                          flag{&termios::c_iflag, IGNCR, &terminal::line_discipline::ignore_cr},
                          flag{&termios::c_iflag, ISTRIP, &terminal::line_discipline::strip}}) {
        termios one = none;
        one.*f.field |= f.bit;
        terminal::line_discipline d = terminal::discipline_of(one);
        EXPECT_TRUE(d.*f.member);
        EXPECT_EQ(1, d.editing + d.echo_newline + d.keep_on_signal + d.nl_to_cr + d.ignore_cr + d.strip);
    }
    termios eol = none;
    eol.c_cc[VEOL] = '\r';
    eol.c_cc[VEOL2] = ';';
    EXPECT_EQ('\r', terminal::discipline_of(eol).end_of_line);
    EXPECT_EQ(';', terminal::discipline_of(eol).end_of_line_2);
}

// The kernel's virtual consoles are told by their device numbers: major 4
// below the serial ports.
TEST(linux_console, is_known_by_its_device_numbers)
{
    struct device {
        const char* name;
        unsigned major, minor;
        bool console;
    };
    for (const device& d : {device{"tty1", 4, 1, true}, device{"tty63", 4, 63, true},
                            device{"tty0, the current console", 4, 0, false}, device{"ttyS0", 4, 64, false},
                            device{"a pseudo-terminal", 136, 3, false}, device{"/dev/console", 5, 1, false},
                            device{"ttyUSB0", 188, 0, false}})
        EXPECT_EQ(d.console, terminal::is_linux_console(d.major, d.minor)) << d.name;
}

// What the key terminal asks of a pseudo-terminal's device says no: over
// ssh, or inside tmux on a console, the keys are the client's.
TEST(linux_console, is_not_a_pseudo_terminal)
{
    int master = -1, slave = -1;
    ASSERT_EQ(0, ::openpty(&master, &slave, nullptr, nullptr, nullptr));
    unsigned int number = 0;
    int asked = ::ioctl(slave, TIOCGDEV, &number);
    int error = errno;
    ::close(master);
    ::close(slave);
    // qemu-user does not carry this call: it says ENOSYS, which no kernel
    // says of an ioctl. The key terminal then takes no terminal for the
    // console, as here.
    if (asked != 0 && error == ENOSYS)
        GTEST_SKIP() << "TIOCGDEV is not carried here (qemu-user)";
    ASSERT_EQ(0, asked) << std::strerror(error);
    EXPECT_FALSE(terminal::is_linux_console(major(number), minor(number)));
}

}  // namespace
