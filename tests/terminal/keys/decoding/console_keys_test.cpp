/*
 * Checks how Windows console key events become key codes, by feeding hand-built events through the
 * two library steps a real key would take. Each row of the table pairs an event with the text
 * expected for it. The helper `shown` turns the event into a press with `press_of`, then the press
 * into a code with `code_of`, and writes the result as text to compare. The rows share no state,
 * so they can be added or reordered freely.
 */
#include "terminal/keys/decoding/console_keys.h"

#include <string>

#include <gtest/gtest.h>

namespace {

namespace state = terminal::console_state;

// Windows' virtual keys of the cases below.
constexpr unsigned short vk_a = 0x41, vk_q = 0x51, vk_2 = 0x32, vk_back = 0x08, vk_home = 0x24, vk_numpad7 = 0x67,
                         vk_clear = 0x0c, vk_numpad5 = 0x65, vk_up = 0x26, vk_return = 0x0d, vk_divide = 0x6f,
                         vk_multiply = 0x6a, vk_shift = 0x10, vk_control = 0x11, vk_menu = 0x12, vk_capital = 0x14,
                         vk_numlock = 0x90, vk_pause = 0x13, vk_snapshot = 0x2c, vk_lwin = 0x5b, vk_apps = 0x5d,
                         vk_f1 = 0x70, vk_oem_102 = 0xe2, vk_decimal = 0x6e, vk_delete = 0x2e;

struct event_case {
    const char* why;
    terminal::key_event event;
    std::string shown;  // the codes, as keycodes shows them; empty: no key
};

// An empty result can come from either step: the event is no press, or the press has no code. A
// row that expects "" therefore doesn't tell which of the two refused it.
std::string shown(const terminal::key_event& event)
{
    std::optional<terminal::key_press> press = terminal::press_of(event);
    // Must come before `press` is dereferenced below, as reading through an empty optional is
    // undefined.
    if (!press)
        return "";
    terminal::key_code code = terminal::code_of(press->which, press->modifiers, press->caps_lock);
    // A press alone is not enough: without this check a code that doesn't exist would be printed
    // as numbers.
    if (!code.exists())
        return "";
    // A first code of 0 marks a two-part code, so only then is the second one added: Ctrl+2 reads
    // "0 3", while a typed a reads just "97".
    return std::to_string(code.first) + (code.first == 0 ? " " + std::to_string(code.second) : "");
}

// Builds key-down events only, so the row for a release spells out its event in full. Leave `ch`
// at 0 for a key that brings no character.
terminal::key_event down(unsigned short vk, unsigned short scan, unsigned long state_bits = 0, char16_t ch = 0)
{
    return {true, vk, scan, state_bits, ch};
}

TEST(console_keys, gives_the_key_of_the_table_by_its_place_on_the_keyboard)
{
    // Neighbouring rows often differ in one input, to show which one decides. Scan code 0x10 with
    // `vk_a` gives 97 from its character, but 17 (Ctrl+Q) once Ctrl is held, from its place.
    const event_case cases[] = {
        {"a letter typed", down(vk_a, 0x1e, 0, u'a'), "97"},
        {"a letter with Caps Lock takes the character", down(vk_a, 0x1e, state::caps_lock, u'A'), "65"},
        {"a letter with Shift is upper case", down(vk_a, 0x1e, state::shift, u'A'), "65"},
        {"another layout's letter at the place of q takes its character", down(vk_a, 0x10, 0, u'a'), "97"},
        {"with Ctrl the place decides", down(vk_a, 0x10, state::left_ctrl, 1), "17"},
        {"with Alt the place decides", down(vk_q, 0x10, state::left_alt, u'q'), "0 16"},
        {"AltGr is right Alt and left Ctrl, and counts as Alt",
         down(vk_q, 0x10, state::right_alt | state::left_ctrl, u'@'), "0 16"},
        {"Ctrl+2", down(vk_2, 0x03, state::right_ctrl), "0 3"},
        {"Ctrl+Backspace", down(vk_back, 0x0e, state::left_ctrl, 0x7f), "127"},
        {"keypad 7 with Num Lock", down(vk_numpad7, 0x47, state::num_lock, u'7'), "55"},
        {"Ctrl with keypad 7 and Num Lock", down(vk_numpad7, 0x47, state::num_lock | state::left_ctrl), "0 119"},
        {"Alt with a keypad digit has no code", down(vk_numpad7, 0x47, state::num_lock | state::left_alt), ""},
        {"Shift with keypad 7 and Num Lock comes as Home", down(vk_home, 0x47, state::num_lock), "0 71"},
        {"keypad 7 without Num Lock is Home", down(vk_home, 0x47), "0 71"},
        {"Ctrl with keypad 7 without Num Lock is Ctrl+Home", down(vk_home, 0x47, state::left_ctrl), "0 119"},
        {"keypad 5 with Num Lock", down(vk_numpad5, 0x4c, state::num_lock, u'5'), "53"},
        {"keypad 5 without Num Lock is no key", down(vk_clear, 0x4c), ""},
        {"keypad full stop with Num Lock", down(vk_decimal, 0x53, state::num_lock, u'.'), "46"},
        {"keypad full stop without Num Lock is Delete", down(vk_delete, 0x53), "0 83"},
        {"the arrow block is enhanced", down(vk_up, 0x48, state::enhanced_key | state::num_lock), "0 72"},
        {"Ctrl with the keypad's Enter", down(vk_return, 0x1c, state::enhanced_key | state::left_ctrl), "10"},
        {"the keypad's /", down(vk_divide, 0x35, state::enhanced_key, u'/'), "47"},
        {"Ctrl with the keypad's *", down(vk_multiply, 0x37, state::right_ctrl), "0 150"},
        {"F1 with Shift", down(vk_f1, 0x3b, state::shift), "0 84"},
        {"a release gives nothing", {false, vk_a, 0x1e, 0, u'a'}, ""},
        {"Shift alone", down(vk_shift, 0x2a, state::shift), ""},
        {"Ctrl alone", down(vk_control, 0x1d, state::left_ctrl), ""},
        {"right Alt alone", down(vk_menu, 0x38, state::enhanced_key | state::right_alt), ""},
        {"Caps Lock", down(vk_capital, 0x3a, state::caps_lock), ""},
        {"Num Lock", down(vk_numlock, 0x45, state::enhanced_key | state::num_lock), ""},
        {"Pause", down(vk_pause, 0x45), ""},
        {"Print Screen", down(vk_snapshot, 0x37, state::enhanced_key), ""},
        {"the logo key", down(vk_lwin, 0x5b, state::enhanced_key), ""},
        {"the menu key", down(vk_apps, 0x5d, state::enhanced_key), ""},
        {"a key a US keyboard lacks", down(vk_oem_102, 0x56, 0, u'<'), ""},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and `why` names the
    // row that failed.
    for (const event_case& c : cases)
        EXPECT_EQ(c.shown, shown(c.event)) << c.why;
}

}  // namespace
