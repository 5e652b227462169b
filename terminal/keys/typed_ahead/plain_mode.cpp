#include "terminal/keys/typed_ahead/plain_mode.h"

#include "terminal/bytes.h"

namespace terminal {

namespace {

using enum key;

// xterm's modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4.
int modifier_parameter(unsigned modifiers)
{
    return 1 + static_cast<int>(modifiers & (shift | alt | ctrl));
}

// The cursor and editing keys and the F keys, by the final byte of their
// CSI (or, alone, SS3) form, or the number of their CSI n ~ form.
struct sequence_key {
    key which;
    char final;
    int number;
    bool ss3_alone;
};

constexpr sequence_key sequence_keys[] = {
    {up, 'A', 0, false},        {down, 'B', 0, false},     {right, 'C', 0, false},    {left, 'D', 0, false},
    {home, 'H', 0, false},      {end, 'F', 0, false},      {f1, 'P', 0, true},        {f2, 'Q', 0, true},
    {f3, 'R', 0, true},         {f4, 'S', 0, true},        {insert, '~', 2, false},   {delete_key, '~', 3, false},
    {page_up, '~', 5, false},   {page_down, '~', 6, false}, {f5, '~', 15, false},     {f6, '~', 17, false},
    {f7, '~', 18, false},       {f8, '~', 19, false},      {f9, '~', 20, false},      {f10, '~', 21, false},
    {f11, '~', 23, false},      {f12, '~', 24, false},
};

std::string sequence_of(const sequence_key& k, unsigned modifiers)
{
    std::string bytes(1, static_cast<char>(escape_byte));
    bool plain = (modifiers & (shift | alt | ctrl)) == 0;
    if (plain && k.ss3_alone)
        return bytes + 'O' + k.final;
    bytes += '[';
    if (k.number != 0)
        bytes += std::to_string(k.number);
    else if (!plain)
        bytes += '1';
    if (!plain)
        bytes += ';' + std::to_string(modifier_parameter(modifiers));
    return bytes + k.final;
}

// Ctrl with a key that has a character, as xterm sends it: a control
// character, or 0 for the character itself.
struct control_key {
    key which;
    unsigned char byte;
};

constexpr control_key control_keys[] = {
    {left_bracket, 0x1b}, {backslash, 0x1c}, {right_bracket, 0x1d}, {slash, 0x1f}, {space, 0x00},
    {digit_2, 0x00},      {digit_3, 0x1b},   {digit_4, 0x1c},       {digit_5, 0x1d}, {digit_6, 0x1e},
    {digit_7, 0x1f},      {digit_8, 0x7f},
};

bool is_keypad_digit(key which)
{
    return which >= keypad_0 && which <= keypad_9;
}

}  // namespace

std::string utf8_of(char32_t c)
{
    std::string text;
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xc0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xe0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        text += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        text += static_cast<char>(0xf0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        text += static_cast<char>(0x80 | (c & 0x3f));
    }
    return text;
}

std::string plain_mode_bytes(const key_press& press, char32_t text, unsigned char erase)
{
    unsigned modifiers = press.modifiers;
    key which = press.which;
    // With Shift a keypad digit is the navigation key printed on it.
    if (is_keypad_digit(which) && (modifiers & shift) != 0) {
        if (std::optional<key> navigation = keypad_navigation(which))
            which = *navigation;
    }
    if (const sequence_key* k = find_entry(sequence_keys, &sequence_key::which, which))
        return sequence_of(*k, modifiers);
    std::string bytes;
    if (modifiers & alt)
        bytes += static_cast<char>(escape_byte);
    if (which == backspace) {
        unsigned char other = erase == 0x7f ? 0x08 : 0x7f;
        return bytes + static_cast<char>((modifiers & ctrl) ? other : erase);
    }
    if (which == tab && (modifiers & shift) && !(modifiers & ctrl))
        return bytes + "\x1b[Z";
    if (modifiers & ctrl) {
        if (which >= a && which <= z)
            return bytes + static_cast<char>(static_cast<int>(which) - static_cast<int>(a) + 1);
        if (const control_key* c = find_entry(control_keys, &control_key::which, which))
            return bytes + static_cast<char>(c->byte);
    }
    if (text != 0 && !(modifiers & ctrl))
        return bytes + utf8_of(text);
    // The key's own character, shifted or not, in the US layout; Ctrl with
    // any other key types that character, as does Caps Lock the capital.
    key_code code = code_of(which, modifiers & shift, press.caps_lock && !(modifiers & ctrl));
    if (code.first <= 0 || code.second >= 0)
        return "";
    return bytes + static_cast<char>(code.first);
}

std::string text_typed_by(const decoded& unit, std::span<const unsigned char> sent, const decoder_setup& setup)
{
    if (const auto* p = std::get_if<pressed>(&unit))
        return plain_mode_bytes(p->key, p->text, setup.erase);
    // A letter of no key of the table types itself all the same.
    if (const auto* k = std::get_if<skipped>(&unit); k && k->key_report)
        return k->text != 0 ? utf8_of(k->text) : "";
    return std::string(text_of(sent));
}

}  // namespace terminal
