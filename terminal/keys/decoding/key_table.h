#pragma once

#include <cstddef>
#include <optional>

namespace terminal {

// The keys of a US keyboard, by position. A key of another layout is known
// by the US key in its place.
enum class key : unsigned char {
    a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z,
    digit_0, digit_1, digit_2, digit_3, digit_4, digit_5, digit_6, digit_7, digit_8, digit_9,
    grave, minus, equal, left_bracket, right_bracket, backslash, semicolon, apostrophe, comma, period, slash,
    keypad_0, keypad_1, keypad_2, keypad_3, keypad_4, keypad_5, keypad_6, keypad_7, keypad_8, keypad_9,
    keypad_multiply, keypad_add, keypad_subtract, keypad_decimal, keypad_divide,
    space, enter, tab, backspace, escape,
    up, down, left, right, home, end, page_up, page_down, insert, delete_key,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
};

inline constexpr int key_count = static_cast<int>(key::f12) + 1;

// The modifiers held, as bits; the column of the table is chosen from them.
enum modifier : unsigned {
    shift = 1,
    alt = 2,
    ctrl = 4,
};

// One key press as the terminal reported it: the key, the modifiers held,
// and whether Caps Lock was on, which only a letter typed alone heeds.
struct key_press {
    key which;
    unsigned modifiers;  // bits of `modifier`
    bool caps_lock;
};

// What a key gives in one column: nothing (the key is ignored), one code, or
// 0 followed by the key's extended code, returned by the next call.
struct key_code {
    short first;
    short second;
    bool exists() const { return first >= 0; }
};

// The code of `which` with `modifiers` held: Alt decides over Ctrl, Ctrl over
// Shift. Caps Lock only changes a letter typed without modifiers.
key_code code_of(key which, unsigned modifiers, bool caps_lock);
key_code code_of(const key_press& press);

// The key of the US layout that types a printable ASCII character, alone or
// with Shift, as the table's own columns say (a key of the main block
// before one of the keypad): none for any other byte.
std::optional<key_press> key_typing(unsigned char character);

// The navigation key printed on a key of the keypad, which it is with Num
// Lock off: none for 5, nor for a key that is not on the keypad.
std::optional<key> keypad_navigation(key which);

// The first entry of a table of translations whose `member` is `wanted`.
template <typename entry, std::size_t size, typename field, typename value>
const entry* find_entry(const entry (&entries)[size], field entry::*member, value wanted)
{
    for (const entry& e : entries)
        if (e.*member == wanted)
            return &e;
    return nullptr;
}

}  // namespace terminal
