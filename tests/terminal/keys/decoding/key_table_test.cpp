// The key table column by column: none, Shift, Ctrl, Alt.
#include "terminal/keys/decoding/key_table.h"

#include <string>

#include <gtest/gtest.h>

using terminal::code_of;
using terminal::key;
using terminal::key_code;
using terminal::modifier;

namespace {

constexpr unsigned columns[] = {0, modifier::shift, modifier::ctrl, modifier::alt};
constexpr const char* column_names[] = {"none", "Shift", "Ctrl", "Alt"};

key nth(key first, int offset)
{
    return static_cast<key>(static_cast<int>(first) + offset);
}

// Every column of a key: its first code (-1 for none) and, where the first
// is 0, the second code (0 where the test does not fix it).
void expect_row(key which, const int (&first)[4], const int (&second)[4], const std::string& name)
{
    for (int column = 0; column < 4; column++) {
        key_code got = code_of(which, columns[column], false);
        EXPECT_EQ(first[column], got.first) << name << " " << column_names[column];
        if (got.first == 0) {
            EXPECT_GT(got.second, 0) << name << " " << column_names[column] << ": a 0 needs a second code";
            if (second[column]) {
                EXPECT_EQ(second[column], got.second) << name << " " << column_names[column];
            }
        }
    }
}

TEST(key_table, letters)
{
    // Alt with a letter gives the letter key's scan code, row by row of the keyboard.
    const std::string rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const int row_starts[] = {16, 30, 44};
    for (int r = 0; r < 3; r++) {
        for (std::size_t k = 0; k < rows[r].size(); k++) {
            char letter = rows[r][k];
            int scan = row_starts[r] + static_cast<int>(k);
            expect_row(nth(key::a, letter - 'a'), {letter, letter - 'a' + 'A', letter - 'a' + 1, 0},
                       {0, 0, 0, scan}, std::string(1, letter));
        }
    }
}

TEST(key_table, caps_lock_changes_only_a_letter_without_modifiers)
{
    EXPECT_EQ('A', code_of(key::a, 0, true).first);
    EXPECT_EQ('A', code_of(key::a, modifier::shift, true).first);
    EXPECT_EQ(1, code_of(key::a, modifier::ctrl, true).first);
    EXPECT_EQ('1', code_of(key::digit_1, 0, true).first);
    EXPECT_EQ(';', code_of(key::semicolon, 0, true).first);
}

TEST(key_table, digits_of_the_main_row)
{
    const char shifted[] = ")!@#$%^&*(";
    for (int d = 0; d <= 9; d++) {
        int ctrl = d == 2 ? 0 : d == 6 ? 30 : -1;
        int alt_scan = d == 0 ? 129 : 119 + d;
        expect_row(nth(key::digit_0, d), {'0' + d, shifted[d], ctrl, 0}, {0, 0, d == 2 ? 3 : 0, alt_scan},
                   "digit " + std::to_string(d));
    }
}

// Alt with a punctuation key gives the key's scan code; - and = go on from
// the digits of their row (Alt+1 120 ... Alt+0 129), as on the IBM PC.
TEST(key_table, punctuation_pairs)
{
    struct {
        key which;
        char alone, shifted;
        int ctrl, alt;
    } pairs[] = {
        {key::grave, '`', '~', -1, 41},        {key::minus, '-', '_', 31, 130},      {key::equal, '=', '+', -1, 131},
        {key::left_bracket, '[', '{', 27, 26}, {key::right_bracket, ']', '}', 29, 27}, {key::backslash, '\\', '|', 28, 43},
        {key::semicolon, ';', ':', -1, 39},    {key::apostrophe, '\'', '"', -1, 40}, {key::comma, ',', '<', -1, 51},
        {key::period, '.', '>', -1, 52},       {key::slash, '/', '?', -1, 53},
    };
    for (const auto& p : pairs)
        expect_row(p.which, {p.alone, p.shifted, p.ctrl, 0}, {0, 0, 0, p.alt}, std::string(1, p.alone));
}

// Ctrl with a keypad key gives the IBM PC's code of Ctrl with the key printed
// on it (Ctrl+Home 119 on 7, Ctrl+Up 141 on 8, ...); Alt with an operator its
// own code.
TEST(key_table, keypad)
{
    const int ctrl_codes[] = {146, 117, 145, 118, 115, 143, 116, 119, 141, 132};  // 0 to 9
    const int navigation[] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};            // with Shift
    for (int d = 0; d <= 9; d++)
        expect_row(nth(key::keypad_0, d), {'0' + d, 0, 0, -1}, {0, navigation[d], ctrl_codes[d], 0},
                   "keypad " + std::to_string(d));
    struct {
        key which;
        char character;
        int ctrl, alt;
    } operators[] = {{key::keypad_multiply, '*', 150, 55}, {key::keypad_add, '+', 144, 78},
                     {key::keypad_subtract, '-', 142, 74}, {key::keypad_decimal, '.', 147, 163},
                     {key::keypad_divide, '/', 149, 164}};
    for (const auto& o : operators)
        expect_row(o.which, {o.character, o.character, 0, 0}, {0, 0, o.ctrl, o.alt},
                   std::string("keypad ") + o.character);
}

TEST(key_table, space_enter_tab_backspace_escape)
{
    expect_row(key::space, {32, 32, 0, 32}, {0, 0, 0, 0}, "Space");
    expect_row(key::enter, {13, 13, 10, 0}, {0, 0, 0, 28}, "Enter");
    expect_row(key::tab, {9, 0, 0, 0}, {0, 15, 148, 165}, "Tab");
    expect_row(key::backspace, {8, 8, 127, 0}, {0, 0, 0, 14}, "Backspace");
    expect_row(key::escape, {27, 27, 27, 0}, {0, 0, 0, 1}, "Escape");
}

TEST(key_table, navigation_keys)
{
    struct {
        key which;
        int alone, ctrl, alt;
    } keys[] = {
        {key::home, 71, 119, 151},   {key::up, 72, 141, 152},        {key::page_up, 73, 132, 153},
        {key::left, 75, 115, 155},   {key::right, 77, 116, 157},     {key::end, 79, 117, 159},
        {key::down, 80, 145, 160},   {key::page_down, 81, 118, 161}, {key::insert, 82, 146, 162},
        {key::delete_key, 83, 147, 163},
    };
    for (const auto& k : keys)
        expect_row(k.which, {0, 0, 0, 0}, {k.alone, k.alone, k.ctrl, k.alt}, "key " + std::to_string(k.alone));
}

TEST(key_table, function_keys)
{
    for (int f = 0; f < 10; f++)
        expect_row(nth(key::f1, f), {0, 0, 0, 0}, {59 + f, 84 + f, 94 + f, 104 + f}, "F" + std::to_string(f + 1));
    expect_row(key::f11, {0, 0, 0, 0}, {133, 135, 137, 139}, "F11");
    expect_row(key::f12, {0, 0, 0, 0}, {134, 136, 138, 140}, "F12");
}

TEST(key_table, alt_decides_over_ctrl_and_ctrl_over_shift)
{
    EXPECT_EQ(0, code_of(key::c, modifier::alt | modifier::ctrl, false).first);
    EXPECT_EQ(3, code_of(key::c, modifier::ctrl | modifier::shift, false).first);
    EXPECT_EQ(32, code_of(key::space, modifier::alt | modifier::ctrl, false).first);
}

}  // namespace
