#pragma once

#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/polling.h"
#include "support/programs.h"
#include "support/scratch_directory.h"
#include "support/text.h"
#include "support/x_session.h"

namespace emulator_tests {

// One key, or a few, pressed in keycodes, and the line it must show (empty:
// the key is passed over). Keys by their X names; a number is a key code,
// for the keypad keys whatever Num Lock says (79 is keypad 7, 84 keypad 5,
// 91 the keypad's full stop).
struct key_press_case {
    const char* keys;
    const char* shown;
};

// The rows of the key table that every terminal tells apart.
inline const std::vector<key_press_case> common_keys = {
    {"a", "97"}, {"shift+a", "65"}, {"ctrl+a", "1"}, {"ctrl+c", "3"}, {"alt+a", "0 30"}, {"alt+m", "0 50"},
    {"Caps_Lock a Caps_Lock", "65"}, {"Caps_Lock shift+a Caps_Lock", "65"},
    {"1", "49"}, {"shift+1", "33"}, {"shift+2", "64"}, {"shift+6", "94"}, {"shift+0", "41"}, {"alt+1", "0 120"},
    {"alt+0", "0 129"},
    {"ctrl+0", ""}, {"ctrl+1", ""}, {"ctrl+2", "0 3"}, {"ctrl+3", ""}, {"ctrl+4", ""}, {"ctrl+5", ""},
    {"ctrl+6", "30"}, {"ctrl+7", ""}, {"ctrl+8", ""}, {"ctrl+9", ""},
    {"grave", "96"}, {"shift+grave", "126"}, {"minus", "45"}, {"shift+minus", "95"}, {"ctrl+minus", "31"},
    {"equal", "61"}, {"shift+equal", "43"}, {"ctrl+equal", ""}, {"bracketleft", "91"}, {"shift+bracketleft", "123"},
    {"ctrl+bracketleft", "27"}, {"bracketright", "93"}, {"ctrl+bracketright", "29"}, {"backslash", "92"},
    {"shift+backslash", "124"}, {"ctrl+backslash", "28"}, {"semicolon", "59"}, {"shift+semicolon", "58"},
    {"ctrl+semicolon", ""}, {"alt+semicolon", "0 39"}, {"apostrophe", "39"}, {"shift+apostrophe", "34"},
    {"comma", "44"}, {"shift+comma", "60"}, {"ctrl+comma", ""}, {"period", "46"}, {"shift+period", "62"},
    {"slash", "47"}, {"shift+slash", "63"}, {"ctrl+slash", ""}, {"alt+slash", "0 53"},
    {"Num_Lock 79 Num_Lock", "55"}, {"Num_Lock shift+79 Num_Lock", "0 71"}, {"Num_Lock 91 Num_Lock", "46"},
    {"79", "0 71"}, {"84", ""}, {"91", "0 83"},
    {"KP_Multiply", "42"}, {"KP_Subtract", "45"}, {"KP_Divide", "47"},
    {"space", "32"}, {"shift+space", "32"}, {"ctrl+space", "0 57"}, {"alt+space", "32"},
    {"Return", "13"}, {"shift+Return", "13"}, {"ctrl+Return", "10"}, {"alt+Return", "0 28"},
    {"Tab", "9"}, {"shift+Tab", "0 15"}, {"ctrl+Tab", "0 148"}, {"alt+Tab", "0 165"},
    {"BackSpace", "8"}, {"ctrl+BackSpace", "127"}, {"alt+BackSpace", "0 14"},
    {"Escape", "27"}, {"alt+Escape", "0 1"},
    {"Up", "0 72"}, {"shift+Up", "0 72"}, {"ctrl+Up", "0 141"}, {"alt+Up", "0 152"}, {"Down", "0 80"},
    {"Left", "0 75"}, {"ctrl+Left", "0 115"}, {"Right", "0 77"}, {"Home", "0 71"}, {"ctrl+Home", "0 119"},
    {"End", "0 79"}, {"Prior", "0 73"}, {"Next", "0 81"}, {"Insert", "0 82"}, {"Delete", "0 83"},
    {"ctrl+Delete", "0 147"}, {"alt+Delete", "0 163"},
    {"F1", "0 59"}, {"F2", "0 60"}, {"F3", "0 61"}, {"F4", "0 62"}, {"F5", "0 63"}, {"F6", "0 64"},
    {"F10", "0 68"}, {"F11", "0 133"}, {"F12", "0 134"}, {"shift+F1", "0 84"}, {"ctrl+F1", "0 94"},
    {"alt+F1", "0 104"}, {"ctrl+F12", "0 138"},
    {"Shift_L", ""}, {"Control_L", ""}, {"Alt_L", ""}, {"Pause", ""}, {"Scroll_Lock", ""},
};

// Every key the fixtures of the terminals record: the common ones, and the
// keypad's Enter and operators, alone and with modifiers.
inline std::vector<key_press_case> recorded_keys_of()
{
    std::vector<key_press_case> keys = common_keys;
    keys.insert(keys.end(), {{"KP_Enter", "13"}, {"KP_Add", "43"}, {"ctrl+KP_Multiply", "0 150"},
                             {"alt+KP_Add", "0 78"}, {"shift+Insert", "0 82"}, {"ctrl+Insert", "0 146"}});
    return keys;
}
inline const std::vector<key_press_case> recorded_keys = recorded_keys_of();

// For a terminal with no title option: its command sets the window's
// title, by which it is found, before it runs.
inline std::vector<std::string> titled_by_the_command(std::vector<std::string> emulator)
{
    emulator.insert(emulator.end(), {"sh", "-c", "printf '\\033]2;%s\\007' \"$0\"; exec \"$@\"", "{title}"});
    return emulator;
}

// How each terminal emulator is started with a command: its argv up to the
// command, {title} standing for the title that finds its window. tmux,
// screen and mosh run inside xterm, as over ssh from it.
inline const std::map<std::string, std::vector<std::string>> emulators = {
    {"xterm", {"xterm", "-xrm", "XTerm*omitTranslation: fullscreen", "-title", "{title}", "-e"}},
    {"kitty", {"env", "LIBGL_ALWAYS_SOFTWARE=1", "kitty", "--config", "NONE", "-o", "clear_all_shortcuts=yes",
               "--title", "{title}"}},
    {"st", {"st", "-t", "{title}", "-e"}},
    {"urxvt", {"urxvt", "-title", "{title}", "-e"}},
    {"mlterm", {"mlterm", "--title", "{title}", "-e"}},
    {"pterm", {"pterm", "-title", "{title}", "-e"}},
    {"alacritty", {"env", "LIBGL_ALWAYS_SOFTWARE=1", "alacritty", "--title", "{title}", "-e"}},
    {"lxterminal", {"lxterminal", "--no-remote", "-t", "{title}", "-e"}},
    {"xfce4-terminal", {"xfce4-terminal", "--disable-server", "-T", "{title}", "-x"}},
    {"mate-terminal", {"mate-terminal", "--disable-factory", "-t", "{title}", "-x"}},
    {"zutty", {"env", "LIBGL_ALWAYS_SOFTWARE=1", "zutty", "-title", "{title}", "-e"}},
    // GNOME Terminal's window belongs to its server, which a session bus
    // of its own starts.
    {"gnome-terminal", {"env", "LANG=C.UTF-8", "dbus-run-session", "--", "gnome-terminal", "--wait", "-t", "{title}",
                        "--"}},
    {"konsole", {"konsole", "--separate", "-p", "LocalTabTitleFormat={title}", "-e"}},
    {"qterminal", titled_by_the_command({"qterminal", "-e"})},
    // Terminology takes keys only once a window manager has given it the
    // focus (twm here, placing windows itself), and wants a session bus.
    {"terminology", {"sh", "-c", "echo RandomPlacement | twm -f /dev/stdin & exec dbus-run-session -- terminology \"$@\"",
                     "terminology", "-T", "{title}", "-e"}},
    {"tmux", {"xterm", "-title", "{title}", "-e", "tmux", "-L", "payroll-tests", "-f", "/dev/null", "new-session"}},
    // With its extended-keys option, tmux passes the modified keys on.
    {"tmux-extended-keys", {"xterm", "-title", "{title}", "-e", "tmux", "-L", "payroll-tests", "-f", "/dev/null",
                            "start-server", ";", "set", "-g", "extended-keys", "on", ";", "new-session"}},
    {"screen", {"xterm", "-title", "{title}", "-e", "screen", "-c", "/dev/null"}},
    // A mosh session to this machine: the server runs the command, the client
    // in xterm sends it the keys, as over a link.
    {"mosh", {"xterm", "-title", "{title}", "-e", "sh", "-c",
              "export LC_ALL=C.UTF-8; set -- $(mosh-server new -- \"$@\" 2>/dev/null | grep 'MOSH CONNECT'); "
              "MOSH_KEY=$4 exec mosh-client 127.0.0.1 $3",
              "mosh"}},
};

// The Wayland emulators, started in a compositor of their own
// (wayland_session): their argv up to the command.
inline const std::map<std::string, std::vector<std::string>> wayland_emulators = {
    {"foot", {"foot"}},
};

// The lines keycodes has shown after its header.
inline std::size_t lines_shown(const std::string& out)
{
    std::string text = testing_support::file_text(out);
    std::size_t at = text.find("termina.\n");
    return at == std::string::npos ? 0 : testing_support::occurrences(text.substr(at), "\n") - 1;
}

inline bool wait_for_lines(const std::string& out, std::size_t lines)
{
    return testing_support::poll_until([&] { return lines_shown(out) >= lines; }, 10000, 10);
}

// Presses `keys` only once keycodes waits for a key, and, when they are
// meant to show something, waits until it is shown: keycodes then goes on
// to its next wait.
inline void press_in_the_wait(testing_support::x_session& x, const std::string& out, const std::string& keys,
                              bool shows_a_line)
{
    ASSERT_TRUE(x.wait_for_key_wait()) << "keycodes never waited for " << keys;
    std::size_t before = lines_shown(out);
    x.press(keys);
    if (shows_a_line) {
        ASSERT_TRUE(wait_for_lines(out, before + 1)) << "nothing shown for " << keys;
    }
}

// Runs keycodes in the emulator, presses every case's keys followed by z
// (97 + 25 = 122) to mark where its output ends, and checks what each showed
// and which reporting mode keycodes named.
inline void expect_key_table(testing_support::x_session& x, const std::vector<std::string>& emulator,
                             const std::vector<key_press_case>& cases, const std::string& mode)
{
    testing_support::scratch_directory directory("keys");
    std::string out = directory / "out";
    ASSERT_TRUE(x.start(emulator, testing_support::keycodes_program() + " > " + out)) << x.problem();
    const std::string header_end = "termina.\n";
    ASSERT_TRUE(testing_support::wait_for_file_text(out, header_end, 30000)) << testing_support::file_text(out);
    EXPECT_NE(std::string::npos, testing_support::file_text(out).find("Modo do teclado: " + mode));

    for (const key_press_case& c : cases) {
        // A case's keys are pressed in one wait: any key after the one that
        // shows something is a lock key, which gives nothing.
        ASSERT_NO_FATAL_FAILURE(press_in_the_wait(x, out, c.keys, *c.shown));
        ASSERT_NO_FATAL_FAILURE(press_in_the_wait(x, out, "z", true));
    }
    ASSERT_NO_FATAL_FAILURE(press_in_the_wait(x, out, "ctrl+c", true));
    ASSERT_NO_FATAL_FAILURE(press_in_the_wait(x, out, "ctrl+c", true));
    ASSERT_TRUE(testing_support::wait_for_file_text(out, "3\n3\n")) << testing_support::file_text(out);

    std::string text = testing_support::file_text(out);
    std::size_t at = text.find(header_end) + header_end.size();
    for (const key_press_case& c : cases) {
        std::size_t marker = text.find("122\n", at);
        ASSERT_NE(std::string::npos, marker) << "no output left for " << c.keys;
        std::string shown = text.substr(at, marker - at);
        EXPECT_EQ(*c.shown ? std::string(c.shown) + "\n" : "", shown) << c.keys;
        at = marker + 4;
    }
    x.close_terminal();
}

}  // namespace emulator_tests
