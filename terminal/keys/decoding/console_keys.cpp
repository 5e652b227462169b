#include "terminal/keys/decoding/console_keys.h"

namespace terminal {

namespace {

using enum key;

// The PC keyboard's scan codes (set 1) of the keys of the table.
struct scan_key {
    unsigned short scan;
    key which;
};

// clang-format off
constexpr scan_key main_keys[] = {
    {0x01, escape},    {0x02, digit_1},   {0x03, digit_2},   {0x04, digit_3},   {0x05, digit_4},
    {0x06, digit_5},   {0x07, digit_6},   {0x08, digit_7},   {0x09, digit_8},   {0x0a, digit_9},
    {0x0b, digit_0},   {0x0c, minus},     {0x0d, equal},     {0x0e, backspace}, {0x0f, tab},
    {0x10, q},         {0x11, w},         {0x12, e},         {0x13, r},         {0x14, t},
    {0x15, y},         {0x16, u},         {0x17, i},         {0x18, o},         {0x19, p},
    {0x1a, left_bracket}, {0x1b, right_bracket}, {0x1c, enter},
    {0x1e, a},         {0x1f, s},         {0x20, d},         {0x21, f},         {0x22, g},
    {0x23, h},         {0x24, j},         {0x25, k},         {0x26, l},         {0x27, semicolon},
    {0x28, apostrophe}, {0x29, grave},    {0x2b, backslash},
    {0x2c, z},         {0x2d, x},         {0x2e, c},         {0x2f, v},         {0x30, b},
    {0x31, n},         {0x32, m},         {0x33, comma},     {0x34, period},    {0x35, slash},
    {0x37, keypad_multiply}, {0x39, space},
    {0x3b, f1},        {0x3c, f2},        {0x3d, f3},        {0x3e, f4},        {0x3f, f5},
    {0x40, f6},        {0x41, f7},        {0x42, f8},        {0x43, f9},        {0x44, f10},
    {0x4a, keypad_subtract}, {0x4e, keypad_add}, {0x57, f11}, {0x58, f12},
};

// The same scan codes with the enhanced-key flag: the separate navigation
// block, the keypad's Enter and /. Print Screen (0x37), the right Ctrl and
// Alt, the logo and menu keys are enhanced too, and no key of the table.
constexpr scan_key enhanced_keys[] = {
    {0x1c, enter},     {0x35, keypad_divide},
    {0x47, home},      {0x48, up},        {0x49, page_up},   {0x4b, left},      {0x4d, right},
    {0x4f, end},       {0x50, down},      {0x51, page_down}, {0x52, insert},    {0x53, delete_key},
};

// The keypad's digit keys: a digit with Num Lock on, else the navigation key
// printed on it (none for 5).
constexpr scan_key keypad_keys[] = {
    {0x47, keypad_7}, {0x48, keypad_8}, {0x49, keypad_9}, {0x4b, keypad_4}, {0x4c, keypad_5}, {0x4d, keypad_6},
    {0x4f, keypad_1}, {0x50, keypad_2}, {0x51, keypad_3}, {0x52, keypad_0}, {0x53, keypad_decimal},
};
// clang-format on

// The virtual keys of the keypad's digits and full stop (VK_NUMPAD0 to
// VK_NUMPAD9, VK_DECIMAL): what the console reports while Num Lock is on and
// Shift is not held.
constexpr unsigned short vk_numpad_0 = 0x60;
constexpr unsigned short vk_decimal = 0x6e;

unsigned console_modifiers(unsigned long state)
{
    unsigned held = 0;
    if (state & (console_state::left_alt | console_state::right_alt))
        held |= alt;
    if (state & (console_state::left_ctrl | console_state::right_ctrl))
        held |= ctrl;
    if (state & console_state::shift)
        held |= shift;
    return held;
}

// The key an event is of, and whether Shift is held without the console
// saying so (see below).
struct event_key {
    key which;
    bool shift_implied;
};

std::optional<event_key> key_of(const key_event& event)
{
    if (event.control_state & console_state::enhanced_key) {
        if (const scan_key* k = find_entry(enhanced_keys, &scan_key::scan, event.scan_code))
            return event_key{k->which, false};
        return std::nullopt;
    }
    if (const scan_key* k = find_entry(keypad_keys, &scan_key::scan, event.scan_code)) {
        if (event.virtual_key >= vk_numpad_0 && event.virtual_key <= vk_decimal)
            return event_key{k->which, false};
        // Shift with a keypad digit while Num Lock is on: the console
        // reports the navigation key, as if Shift were not held.
        if (event.control_state & console_state::num_lock)
            return event_key{k->which, true};
        if (std::optional<key> navigation = keypad_navigation(k->which))
            return event_key{*navigation, false};
        return std::nullopt;
    }
    if (const scan_key* k = find_entry(main_keys, &scan_key::scan, event.scan_code))
        return event_key{k->which, false};
    return std::nullopt;
}

bool is_letter(key which)
{
    return which >= a && which <= z;
}

}  // namespace

std::optional<key_press> press_of(const key_event& event)
{
    if (!event.key_down)
        return std::nullopt;
    std::optional<event_key> pressed = key_of(event);
    if (!pressed)
        return std::nullopt;
    key which = pressed->which;
    unsigned modifiers = console_modifiers(event.control_state) | (pressed->shift_implied ? shift : 0u);

    if (is_letter(which) && modifiers == 0) {
        char16_t typed = event.character;
        if (typed >= u'a' && typed <= u'z')
            return key_press{static_cast<key>(static_cast<int>(a) + (typed - u'a')), 0, false};
        if (typed >= u'A' && typed <= u'Z')
            return key_press{static_cast<key>(static_cast<int>(a) + (typed - u'A')), 0, true};
        return key_press{which, 0, (event.control_state & console_state::caps_lock) != 0};
    }
    return key_press{which, modifiers, false};
}

}  // namespace terminal
