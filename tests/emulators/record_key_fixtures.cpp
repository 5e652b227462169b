// Records what a terminal emulator sends for every key of the table, with
// real key presses on a virtual display, into a fixture that the decoder's
// tests read: record_key_fixtures TERMINAL RECORDER FILE [--reports]. Each
// key is followed by a press of z, whose bytes mark where the key's bytes
// end. With --reports, the terminal's key reports are switched on first,
// as the program's key wait switches them. The terminal linux-console is
// the Linux console, booted under QEMU with its keys pressed on QEMU's
// emulated keyboard.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "emulators/key_presses.h"
#include "support/console_session.h"
#include "support/polling.h"
#include "support/scratch_directory.h"
#include "support/wayland_session.h"
#include "support/x_session.h"

using testing_support::file_text;

namespace {

std::string hex(const std::string& bytes)
{
    std::string text;
    char digits[4];
    for (unsigned char byte : bytes) {
        std::snprintf(digits, sizeof digits, "%s%02x", text.empty() ? "" : " ", byte);
        text += digits;
    }
    return text;
}

// Waits for the marker after what has been taken of the recording.
bool wait_for_marker(const std::string& raw, std::size_t taken, const std::string& marker, std::string& bytes)
{
    return testing_support::poll_until(
        [&] {
            bytes = file_text(raw).substr(taken);
            return bytes.find(marker) != std::string::npos;
        },
        3000, 10);
}

// Records in `display` (an X or a Wayland session, or the console) what
// `command` writes into `raw`, a file the emulator's programs may write to.
// The fixture replaces `file` only once it is whole.
template <typename session>
int record(session& display, const std::string& terminal, const std::vector<std::string>& emulator,
           const std::string& command, const std::string& raw, const char* file, bool reports)
{
    if (!display.problem().empty()) {
        std::fprintf(stderr, "%s\n", display.problem().c_str());
        return 1;
    }
    if (!display.start(emulator, command)) {
        std::fprintf(stderr, "%s\n", display.problem().c_str());
        return 1;
    }
    // The kitty protocol reports z too as an escape sequence.
    std::string marker = "z";
    const std::string partial = std::string(file) + ".partial";
    std::ofstream fixture(partial);
    // Removes the partial fixture on every way out but the rename.
    struct removal {
        const std::string& path;
        ~removal() { std::remove(path.c_str()); }
    } partial_removal{partial};
    fixture << "# What " << terminal << " sends for each key, pressed for real: the keys as xdotool names\n"
            << "# them, a tab, the bytes in hexadecimal (none: the terminal sends nothing), and a\n"
            << "# third column when the terminal takes the key for itself, or when its bytes read\n"
            << "# as another key by choice.\n";
    if (terminal == "linux-console")
        fixture << "# Recorded on tty1 of Debian's kernel under QEMU, each key pressed on the emulated\n"
                << "# PS/2 keyboard and read with the kernel's built-in US keymap.\n";
    if (reports) {
        if (!testing_support::wait_for_file_text(raw + ".reports", "\n", 30000)) {
            std::fprintf(stderr, "the recorder never asked for the key reports\n");
            return 1;
        }
        std::string found = file_text(raw + ".reports");
        found.pop_back();
        if (found == "plain") {
            std::fprintf(stderr, "%s has no key reports the key wait switches on\n", terminal.c_str());
            return 1;
        }
        if (found == "kitty_protocol")
            marker = "\x1b[122u";
        fixture << "# Its key reports are switched on, as the key wait switches them: " << found << ".\n";
    }
    std::size_t taken = 0;
    // A multiplexer's prefix key, and mosh's escape key Ctrl+^, take the key
    // after them as a command of their own: they are not pressed.
    const std::map<std::string, std::string> prefixes = {
        {"tmux", "ctrl+b"}, {"tmux-extended-keys", "ctrl+b"}, {"screen", "ctrl+a"}, {"mosh", "ctrl+6"}};
    const std::string prefix = prefixes.count(terminal) ? prefixes.at(terminal) : "";
    for (const emulator_tests::key_press_case& c : emulator_tests::recorded_keys) {
        if (c.keys == prefix) {
            fixture << c.keys << "\t\ttaken by the terminal: its " << (prefix == "ctrl+6" ? "escape" : "prefix") << " key\n";
            continue;
        }
        if (!display.wait_for_key_wait()) {
            std::fprintf(stderr, "the recorder does not wait\n");
            return 1;
        }
        display.press(c.keys);
        display.press("z");
        std::string bytes;
        if (!wait_for_marker(raw, taken, marker, bytes)) {
            // The terminal took the key for itself (a menu, a shortcut):
            // Escape gives the keyboard back to the recorder.
            display.press("Escape");
            display.press("z");
            if (!wait_for_marker(raw, taken, marker, bytes)) {
                std::fprintf(stderr, "the marker never came after %s\n", c.keys);
                return 1;
            }
            fixture << c.keys << "\t\ttaken by the terminal\n";
        } else {
            fixture << c.keys << '\t' << hex(bytes.substr(0, bytes.find(marker))) << '\n';
        }
        std::size_t end = bytes.find(marker) + marker.size();
        taken += end;
        if (end != bytes.size()) {
            std::fprintf(stderr, "more than a marker after %s\n", c.keys);
            return 1;
        }
    }
    display.close_terminal();
    fixture.close();
    if (!fixture || std::rename(partial.c_str(), file) != 0) {
        std::fprintf(stderr, "could not write %s\n", file);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    bool reports = argc == 5 && std::string(argv[4]) == "--reports";
    std::string terminal = argc > 1 ? argv[1] : "";
    bool wayland = emulator_tests::wayland_emulators.count(terminal) > 0;
    bool console = terminal == "linux-console";
    if ((argc != 4 && !reports) || (!emulator_tests::emulators.count(terminal) && !wayland && !console)) {
        std::fprintf(stderr, "usage: record_key_fixtures TERMINAL RECORDER FILE [--reports]\n");
        return 2;
    }
    std::string recorder = argv[2];
    auto command = [&](const std::string& raw) { return recorder + " " + raw + (reports ? " --reports" : ""); };
    if (console) {
        if (reports) {
            std::fprintf(stderr, "the Linux console has no key reports the key wait switches on\n");
            return 1;
        }
        testing_support::console_session c(PAYROLL_CONSOLE_KERNEL);
        std::string in_the_guest = "/bin/" + std::filesystem::path(recorder).filename().string();
        return record(c, terminal, {recorder}, in_the_guest + " " + testing_support::console_session::guest_recording,
                      c.recording(), argv[3], false);
    }
    if (wayland) {
        testing_support::wayland_session w;
        std::string raw = w.shared_directory() + "/raw";
        return record(w, terminal, emulator_tests::wayland_emulators.at(terminal), command(raw), raw, argv[3], reports);
    }
    testing_support::x_session x;
    testing_support::scratch_directory scratch("record");
    return record(x, terminal, emulator_tests::emulators.at(terminal), command(scratch / "raw"), scratch / "raw",
                  argv[3], reports);
}
