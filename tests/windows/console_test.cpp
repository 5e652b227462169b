// keycodes and payroll in a Windows console (wineconsole on a virtual
// display), with real key presses: the console reports every key with its
// scan code and modifiers, so every row and column of the key table is
// told apart, including those no Unix terminal can tell apart.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/pay_statement.h"
#include "support/polling.h"
#include "support/prompts.h"
#include "support/scratch_directory.h"
#include "support/text.h"
#include "support/worked_example.h"
#include "support/x_session.h"
#include "terminal/keys/decoding/key_table.h"
#include "windows/wine.h"

using testing_support::file_text;
using testing_support::wait_for_file_text;
using testing_support::x_session;
using windows_tests::windows_path;
namespace prompts = testing_support::prompts;
namespace worked_example = testing_support::worked_example;

namespace {

using terminal::key;

// A key of the table and its X name; keypad digits by their key codes,
// pressed with Num Lock on.
struct table_key {
    const char* name;
    key which;
    bool needs_num_lock;
};

std::vector<table_key> every_key()
{
    std::vector<table_key> keys;
    const char* letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                             "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
    for (int k = 0; k < 26; k++)
        keys.push_back({letters[k], static_cast<key>(static_cast<int>(key::a) + k), false});
    const char* digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (int k = 0; k < 10; k++)
        keys.push_back({digits[k], static_cast<key>(static_cast<int>(key::digit_0) + k), false});
    const char* keypad_digits[] = {"90", "87", "88", "89", "83", "84", "85", "79", "80", "81"};
    for (int k = 0; k < 10; k++)
        keys.push_back({keypad_digits[k], static_cast<key>(static_cast<int>(key::keypad_0) + k), true});
    keys.insert(keys.end(), {
        {"grave", key::grave, false}, {"minus", key::minus, false}, {"equal", key::equal, false},
        {"bracketleft", key::left_bracket, false}, {"bracketright", key::right_bracket, false},
        {"backslash", key::backslash, false}, {"semicolon", key::semicolon, false},
        {"apostrophe", key::apostrophe, false}, {"comma", key::comma, false}, {"period", key::period, false},
        {"slash", key::slash, false},
        {"KP_Multiply", key::keypad_multiply, false}, {"KP_Add", key::keypad_add, false},
        {"KP_Subtract", key::keypad_subtract, false}, {"91", key::keypad_decimal, true},
        {"KP_Divide", key::keypad_divide, false},
        {"space", key::space, false}, {"Return", key::enter, false}, {"Tab", key::tab, false},
        {"BackSpace", key::backspace, false}, {"Escape", key::escape, false},
        {"Up", key::up, false}, {"Down", key::down, false}, {"Left", key::left, false}, {"Right", key::right, false},
        {"Home", key::home, false}, {"End", key::end, false}, {"Prior", key::page_up, false},
        {"Next", key::page_down, false}, {"Insert", key::insert, false}, {"Delete", key::delete_key, false},
    });
    const char* function_keys[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
    for (int k = 0; k < 12; k++)
        keys.push_back({function_keys[k], static_cast<key>(static_cast<int>(key::f1) + k), false});
    return keys;
}

struct column {
    const char* prefix;
    unsigned modifiers;
};

const column columns[] = {{"", 0}, {"shift+", terminal::shift}, {"ctrl+", terminal::ctrl}, {"alt+", terminal::alt}};

std::string shown_for(terminal::key_code code)
{
    if (!code.exists())
        return "";
    return std::to_string(code.first) + (code.first == 0 ? " " + std::to_string(code.second) : "") + "\n";
}

class in_wineconsole : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ("", windows_tests::missing_for_wine());
        ASSERT_EQ(0, ::access("/usr/bin/wineconsole", X_OK)) << "wineconsole is missing: install the Debian package wine";
        ASSERT_EQ("", x.problem());
        // A copy of the fixture's prefix, with a wineserver of its own: wine
        // keeps one desktop per server, on the display of the first window,
        // and another test's display may be gone by now.
        windows_tests::use_the_fixtures_wine();
        prefix = directory / "prefix";
        ASSERT_EQ(0, std::system(("cp -a '" + std::string(WINE_PREFIX) + "' '" + prefix + "'").c_str()));
        ::setenv("WINEPREFIX", prefix.c_str(), 1);
    }
    void TearDown() override
    {
        x.close_terminal();
        std::system("wineserver -k >/dev/null 2>&1");
    }
    // Runs a cmd command line in a new console window.
    void start(const std::string& command)
    {
        ASSERT_TRUE(x.start_window({"wineconsole", "cmd", "/c", command}, "cmd.exe")) << x.problem();
    }
    // Presses keys, then y and z (121, 122) to mark the end of what they
    // show, and gives what came after the earlier output up to the mark, or
    // "(no mark)" when it is not shown in time. What the keys show is one
    // line at most, and keycodes writes a line at once, so the new output
    // ends in the mark's two lines only once both are shown, even when the
    // keys are y or z.
    std::string shown_by(const std::string& keys)
    {
        const std::string mark = "121\n122\n";
        std::string before = file_text(out);
        x.press(keys + " y z");
        std::string text;
        bool marked = testing_support::poll_until(
            [&] {
                text = file_text(out);
                return text.size() >= before.size() + mark.size() && text.ends_with(mark);
            },
            10000, 10);
        return marked ? text.substr(before.size(), text.size() - before.size() - mark.size()) : "(no mark)";
    }
    // Presses keys and waits until the output is the earlier output and
    // then expected.
    bool adds_exactly(const std::string& keys, const std::string& expected)
    {
        std::string before = file_text(out);
        x.press(keys);
        return testing_support::poll_until([&] { return file_text(out) == before + expected; }, 10000, 10);
    }

    // xdotool types a line end as a key the console does not take for
    // Enter, so Enter is pressed as the key it is.
    void type_line(const std::string& text)
    {
        x.type(text);
        x.press("Return");
    }

    x_session x;
    testing_support::scratch_directory directory{"console"};
    std::string out = directory / "out", prefix;
};

TEST_F(in_wineconsole, keycodes_gives_every_key_of_the_table_in_every_column)
{
    std::string ended = directory / "ended";
    ASSERT_NO_FATAL_FAILURE(start(windows_path(KEYCODES_EXE) + " > " + windows_path(out) + " & echo ended> " +
                                  windows_path(ended)));
    ASSERT_TRUE(wait_for_file_text(out, "termina.\n", 60000)) << file_text(out);
    EXPECT_NE(std::string::npos, file_text(out).find("Modo do teclado: eventos de tecla do console Windows"));

    for (const table_key& k : every_key()) {
        for (const column& c : columns) {
            // Alt+F4 closes the console window before any program sees it,
            // on Windows as under wine.
            if (k.which == key::f4 && c.modifiers == terminal::alt)
                continue;
            std::string keys = std::string(c.prefix) + k.name;
            if (k.needs_num_lock)
                keys = "Num_Lock " + keys + " Num_Lock";
            std::string shown = shown_by(keys);
            ASSERT_NE("(no mark)", shown) << "keycodes stopped showing keys at " << keys;
            EXPECT_EQ(shown_for(terminal::code_of(k.which, c.modifiers, false)), shown) << keys;
        }
    }
    struct pressed {
        const char* keys;
        const char* shown;
    };
    const pressed beside_the_table[] = {
        // Caps Lock applies to letters without modifiers; Shift is upper case.
        {"Caps_Lock a Caps_Lock", "65\n"},
        {"Caps_Lock shift+a Caps_Lock", "65\n"},
        // AltGr (ISO_Level3_Shift is the right Alt here) counts as Alt.
        {"Alt_R+a", "0 30\n"},
        // Keys without a code in the table give nothing.
        {"Shift_L", ""}, {"Control_L", ""}, {"Alt_L", ""}, {"Super_L", ""}, {"Menu", ""}, {"Print", ""},
        {"Pause", ""}, {"Scroll_Lock Scroll_Lock", ""}, {"Num_Lock Num_Lock", ""}, {"84", ""},
        {"Num_Lock alt+79 Num_Lock", ""},
    };
    for (const pressed& p : beside_the_table) {
        std::string shown = shown_by(p.keys);
        ASSERT_NE("(no mark)", shown) << "keycodes stopped showing keys at " << p.keys;
        EXPECT_EQ(p.shown, shown) << p.keys;
    }

    ASSERT_TRUE(adds_exactly("ctrl+c", "3\n")) << file_text(out);
    ASSERT_TRUE(adds_exactly("ctrl+c", "3\n")) << file_text(out);
    EXPECT_TRUE(wait_for_file_text(ended, "ended", 30000)) << "keycodes did not end on Ctrl+C twice";
}

TEST_F(in_wineconsole, payroll_continues_and_ends_on_the_keys_and_puts_the_console_back)
{
    std::string before = directory / "before";
    std::string after = directory / "after";
    std::string mode = windows_path(CONSOLE_MODE_EXE);
    ASSERT_NO_FATAL_FAILURE(start(mode + " > " + windows_path(before) + " & " + windows_path(PAYROLL_EXE) + " > " + windows_path(out) +
          " & " + mode + " > " + windows_path(after)));
    ASSERT_TRUE(wait_for_file_text(out, prompts::code, 60000)) << file_text(out);
    for (const std::string& line : worked_example::lines)
        type_line(line);
    ASSERT_TRUE(wait_for_file_text(out, worked_example::shown.slq + "\n\n"));
    x.press("1");
    ASSERT_TRUE(wait_for_file_text(out, worked_example::shown.slq + "\n\n" + prompts::first_code)) << file_text(out);
    type_line("-1");
    // The second report, right after the short code prompt.
    const std::string second_report = prompts::code + "\n" + testing_support::statement_labels::name + worked_example::name;
    ASSERT_TRUE(wait_for_file_text(out, second_report)) << file_text(out);
    // Ctrl+C in the wait is a key (code 3), which ends the program.
    x.press("ctrl+c");
    ASSERT_TRUE(wait_for_file_text(after, "\n", 30000)) << "payroll did not end: " << file_text(out);
    EXPECT_EQ(2u, testing_support::occurrences(file_text(out), worked_example::net_line));
    EXPECT_EQ(file_text(before), file_text(after));
    EXPECT_NE("", file_text(before));
}

}  // namespace
