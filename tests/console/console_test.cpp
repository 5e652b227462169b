// The programs on the Linux console itself: Debian's kernel booted under
// QEMU, the program on tty1, keys pressed on the emulated keyboard. Run by
// hand (make console-test), not by make test: a boot under software
// emulation takes its time.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "emulators/key_presses.h"
#include "support/console_session.h"
#include "support/emulator_terminal.h"
#include "support/polling.h"
#include "support/programs.h"
#include "support/prompts.h"
#include "support/text.h"

using testing_support::console_session;
using testing_support::keycodes_program;
using testing_support::occurrences;
using testing_support::payroll_program;

namespace {

// What the guest prints once the program has ended: whether the terminal's
// mode is the one found before it ran, whether the screen is as it was in
// the last key wait (nothing shown, nothing moved by the wait), and how many
// code prompts the screen shows.
const std::string epilogue =
    "stty -F /dev/tty1 -g > /tmp/mode.after\n"
    "cmp -s /tmp/mode.before /tmp/mode.after && echo 'terminal: put back' || echo 'terminal: changed'\n"
    "cat /dev/vcsa1 > /tmp/screen.after\n"
    "cmp -s /tmp/screen.key_mode /tmp/screen.after && echo 'screen: as in the wait' || echo 'screen: changed'\n"
    "echo \"prompts: $(grep -o '" + testing_support::prompts::code_label + "' /dev/vcs1 | wc -l)\"\n";

// The guest has switched tty1 to the key mode `count` times.
bool key_waits_reach(console_session& c, std::size_t count)
{
    return testing_support::poll_until([&] { return occurrences(c.report(), "mode: key\n") >= count; }, 60000, 20);
}

TEST(linux_console, payroll_takes_its_keys_and_gives_the_console_back)
{
    console_session c(PAYROLL_CONSOLE_KERNEL);
    ASSERT_EQ("", c.problem());
    ASSERT_TRUE(c.start({payroll_program()}, "/bin/payroll", epilogue)) << c.problem();
    // -1 at the first prompt: no employee, the key wait; 1 continues.
    ASSERT_TRUE(c.press("minus 1 Return"));
    ASSERT_TRUE(key_waits_reach(c, 1)) << c.report();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // past the terminal's answers
    ASSERT_TRUE(c.press("1"));
    ASSERT_TRUE(testing_support::poll_until([&] { return occurrences(c.report(), "mode: line\n") >= 1; }, 30000));
    ASSERT_TRUE(c.press("minus 1 Return"));
    ASSERT_TRUE(key_waits_reach(c, 2)) << c.report();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Pause is no key of the table: the wait goes on. Ctrl+- ends it, the
    // console's own 31.
    ASSERT_TRUE(c.press("Pause"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(1u, occurrences(c.report(), "mode: line\n")) << "Pause ended the wait: " << c.report();
    ASSERT_TRUE(c.press("ctrl+minus"));
    ASSERT_TRUE(c.wait_for_report("ended\n")) << c.report();
    std::string report = c.report();
    EXPECT_NE(std::string::npos, report.find("status: 0\n")) << report;
    EXPECT_NE(std::string::npos, report.find("terminal: put back\n")) << report;
    EXPECT_NE(std::string::npos, report.find("screen: as in the wait\n")) << report;
    EXPECT_NE(std::string::npos, report.find("prompts: 2\n")) << report;
}

// The bytes the console's fixture records for each key.
std::map<std::string, std::string> fixture_bytes()
{
    std::map<std::string, std::string> bytes;
    std::ifstream file(KEY_FIXTURES "/linux-console.keys");
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::size_t tab = line.find('\t');
        std::size_t note = line.find('\t', tab + 1);
        bytes[line.substr(0, tab)] = note == std::string::npos ? line.substr(tab + 1)
                                                                : line.substr(tab + 1, note - tab - 1) + "\t" +
                                                                      line.substr(note + 1);
    }
    return bytes;
}

// Every key of the table pressed in keycodes on tty1, each followed by z,
// whose 122 marks where the key's line ends. Keys the console tells apart
// from every other key (its fixture's bytes their own) must show the
// table's code; all of them are listed with what they showed.
TEST(linux_console, keycodes_shows_every_key_the_console_tells_apart)
{
    console_session c(PAYROLL_CONSOLE_KERNEL);
    ASSERT_EQ("", c.problem());
    ASSERT_TRUE(c.start({keycodes_program()}, std::string("/bin/keycodes | tee ") + console_session::guest_recording))
        << c.problem();
    std::map<std::string, std::string> recorded = fixture_bytes();
    ASSERT_FALSE(recorded.empty());
    std::map<std::string, int> senders;
    for (const auto& [keys, bytes] : recorded)
        senders[bytes]++;

    // What keycodes shows comes after its header.
    ASSERT_TRUE(testing_support::wait_for_file_text(c.recording(), "termina.\n", 60000));
    std::size_t taken = testing_support::file_text(c.recording()).find("termina.\n") + 9;
    std::map<std::string, std::string> shown_for;
    std::ostringstream table;
    for (const emulator_tests::key_press_case& k : emulator_tests::recorded_keys) {
        ASSERT_TRUE(c.wait_for_key_wait()) << k.keys;
        ASSERT_TRUE(c.press(k.keys)) << k.keys;
        // Past the Escape timeout: Escape and z at once would be Alt+Z.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(c.wait_for_key_wait()) << k.keys;
        ASSERT_TRUE(c.press("z"));
        std::string lines;
        ASSERT_TRUE(testing_support::poll_until(
            [&] {
                lines = testing_support::file_text(c.recording()).substr(taken);
                return lines.find("122\n") != std::string::npos;
            },
            10000, 10))
            << k.keys << ": " << lines;
        std::string shown = lines.substr(0, lines.find("122\n"));
        taken += lines.find("122\n") + 4;
        if (!shown.empty() && shown.back() == '\n')
            shown.pop_back();
        table << k.keys << "\t" << shown << "\n";
        shown_for[k.keys] = shown;
        const std::string& bytes = recorded[k.keys];
        bool own_bytes = !bytes.empty() && bytes.find('\t') == std::string::npos && senders[bytes] == 1;
        if (own_bytes) {
            EXPECT_EQ(k.shown, shown) << k.keys;
        }
    }
    // The console's own: Ctrl+- and Ctrl+7 send 31, Pause ESC [ P.
    EXPECT_EQ("31", shown_for["ctrl+minus"]);
    EXPECT_EQ("31", shown_for["ctrl+7"]);
    EXPECT_EQ("", shown_for["Pause"]);
    ASSERT_TRUE(c.wait_for_key_wait());
    ASSERT_TRUE(c.press("ctrl+c"));
    ASSERT_TRUE(c.wait_for_key_wait());
    ASSERT_TRUE(c.press("ctrl+c"));
    EXPECT_TRUE(c.wait_for_report("status: 0\n")) << c.report();
    std::printf("What each key gave on the console (keys, a tab, the codes shown):\n%s", table.str().c_str());
}

}  // namespace
