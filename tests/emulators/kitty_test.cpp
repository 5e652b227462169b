// keycodes in kitty on a virtual display, with real key presses: the kitty
// keyboard protocol tells every key of the table apart.
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "emulators/key_presses.h"
#include "support/scratch_directory.h"

namespace {

TEST(in_kitty, every_key_gives_the_code_of_the_table)
{
    ASSERT_EQ(0, ::access("/usr/bin/kitty", X_OK)) << "kitty is missing: install the Debian package kitty";
    testing_support::x_session x;
    ASSERT_EQ("", x.problem());

    // No shortcut of kitty's own may take a key from the program.
    testing_support::scratch_directory scratch("kitty");
    std::string config = scratch / "kitty.conf";
    std::ofstream(config) << "clear_all_shortcuts yes\nconfirm_os_window_close 0\nenable_audio_bell no\n";

    std::vector<emulator_tests::key_press_case> keys = emulator_tests::common_keys;
    keys.insert(keys.end(), {
        // With the protocol, Ctrl and Alt with the keypad are told apart too.
        {"Num_Lock ctrl+79 Num_Lock", "0 119"},
        {"Num_Lock alt+79 Num_Lock", ""},
        {"ctrl+KP_Multiply", "0 150"},
        {"alt+KP_Add", "0 78"},
        {"KP_Enter", "13"},
        {"shift+Escape", "27"},
        {"Super_L", ""},
        {"Menu", ""},
        {"Print", ""},
    });
    emulator_tests::expect_key_table(
        x, {"env", "LIBGL_ALWAYS_SOFTWARE=1", "kitty", "--config", config, "--title", "{title}"}, keys,
        "protocolo de teclado kitty");
}

}  // namespace
