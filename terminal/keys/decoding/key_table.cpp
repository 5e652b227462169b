/*
 * Translates a key press into the code or pair of codes it gives, and a printable character back
 * into a key press, from one table with a row per key and a column per modifier. The way forward,
 * code_of, indexes the table by the key's enumerator, so the rows must stand in the order of the
 * enum, which is checked at compile time. The way back, key_typing, reads an index built from the
 * same rows at compile time, so the two directions cannot disagree. The navigation meaning of the
 * keypad keys comes from a short list of its own.
 */
#include "terminal/keys/decoding/key_table.h"

#include <array>

namespace terminal {

namespace {

// A negative first code is what exists() tests, so a press that lands on this entry is ignored.
constexpr key_code no{-1, -1};
// A single code: the -1 in second says that nothing follows it, and keys_typing relies on that to
// tell characters from extended codes. The cast is needed because braces refuse to narrow an int
// to a short.
constexpr key_code ch(int code)
{
    return {static_cast<short>(code), -1};
}
// 0, then the key's extended code: the PC keyboard's traditional scan codes.
constexpr key_code ext(int code)
{
    return {0, static_cast<short>(code)};
}

// The columns are the four states code_of chooses among. Combinations have no column of their own:
// Ctrl+Shift+A reads ctrl and gives 1, the same as Ctrl+A.
struct row {
    key which;
    key_code none, shift, ctrl, alt;
};

using enum key;

// clang-format off
constexpr row table[] = {
    //  key               none          Shift         Ctrl          Alt
    {a,               ch('a'),      ch('A'),      ch(1),        ext(30)},
    {b,               ch('b'),      ch('B'),      ch(2),        ext(48)},
    {c,               ch('c'),      ch('C'),      ch(3),        ext(46)},
    {d,               ch('d'),      ch('D'),      ch(4),        ext(32)},
    {e,               ch('e'),      ch('E'),      ch(5),        ext(18)},
    {f,               ch('f'),      ch('F'),      ch(6),        ext(33)},
    {g,               ch('g'),      ch('G'),      ch(7),        ext(34)},
    {h,               ch('h'),      ch('H'),      ch(8),        ext(35)},
    {i,               ch('i'),      ch('I'),      ch(9),        ext(23)},
    {j,               ch('j'),      ch('J'),      ch(10),       ext(36)},
    {k,               ch('k'),      ch('K'),      ch(11),       ext(37)},
    {l,               ch('l'),      ch('L'),      ch(12),       ext(38)},
    {m,               ch('m'),      ch('M'),      ch(13),       ext(50)},
    {n,               ch('n'),      ch('N'),      ch(14),       ext(49)},
    {o,               ch('o'),      ch('O'),      ch(15),       ext(24)},
    {p,               ch('p'),      ch('P'),      ch(16),       ext(25)},
    {q,               ch('q'),      ch('Q'),      ch(17),       ext(16)},
    {r,               ch('r'),      ch('R'),      ch(18),       ext(19)},
    {s,               ch('s'),      ch('S'),      ch(19),       ext(31)},
    {t,               ch('t'),      ch('T'),      ch(20),       ext(20)},
    {u,               ch('u'),      ch('U'),      ch(21),       ext(22)},
    {v,               ch('v'),      ch('V'),      ch(22),       ext(47)},
    {w,               ch('w'),      ch('W'),      ch(23),       ext(17)},
    {x,               ch('x'),      ch('X'),      ch(24),       ext(45)},
    {y,               ch('y'),      ch('Y'),      ch(25),       ext(21)},
    {z,               ch('z'),      ch('Z'),      ch(26),       ext(44)},
    {digit_0,         ch('0'),      ch(')'),      no,           ext(129)},
    {digit_1,         ch('1'),      ch('!'),      no,           ext(120)},
    {digit_2,         ch('2'),      ch('@'),      ext(3),       ext(121)},
    {digit_3,         ch('3'),      ch('#'),      no,           ext(122)},
    {digit_4,         ch('4'),      ch('$'),      no,           ext(123)},
    {digit_5,         ch('5'),      ch('%'),      no,           ext(124)},
    {digit_6,         ch('6'),      ch('^'),      ch(30),       ext(125)},
    {digit_7,         ch('7'),      ch('&'),      no,           ext(126)},
    {digit_8,         ch('8'),      ch('*'),      no,           ext(127)},
    {digit_9,         ch('9'),      ch('('),      no,           ext(128)},
    {grave,           ch('`'),      ch('~'),      no,           ext(41)},
    {minus,           ch('-'),      ch('_'),      ch(31),       ext(130)},
    {equal,           ch('='),      ch('+'),      no,           ext(131)},
    {left_bracket,    ch('['),      ch('{'),      ch(27),       ext(26)},
    {right_bracket,   ch(']'),      ch('}'),      ch(29),       ext(27)},
    {backslash,       ch('\\'),     ch('|'),      ch(28),       ext(43)},
    {semicolon,       ch(';'),      ch(':'),      no,           ext(39)},
    {apostrophe,      ch('\''),     ch('"'),      no,           ext(40)},
    {comma,           ch(','),      ch('<'),      no,           ext(51)},
    {period,          ch('.'),      ch('>'),      no,           ext(52)},
    {slash,           ch('/'),      ch('?'),      no,           ext(53)},
    // With Shift or Ctrl a keypad digit acts as the navigation key printed on it.
    {keypad_0,        ch('0'),      ext(82),      ext(146),     no},
    {keypad_1,        ch('1'),      ext(79),      ext(117),     no},
    {keypad_2,        ch('2'),      ext(80),      ext(145),     no},
    {keypad_3,        ch('3'),      ext(81),      ext(118),     no},
    {keypad_4,        ch('4'),      ext(75),      ext(115),     no},
    {keypad_5,        ch('5'),      ext(76),      ext(143),     no},
    {keypad_6,        ch('6'),      ext(77),      ext(116),     no},
    {keypad_7,        ch('7'),      ext(71),      ext(119),     no},
    {keypad_8,        ch('8'),      ext(72),      ext(141),     no},
    {keypad_9,        ch('9'),      ext(73),      ext(132),     no},
    {keypad_multiply, ch('*'),      ch('*'),      ext(150),     ext(55)},
    {keypad_add,      ch('+'),      ch('+'),      ext(144),     ext(78)},
    {keypad_subtract, ch('-'),      ch('-'),      ext(142),     ext(74)},
    {keypad_decimal,  ch('.'),      ch('.'),      ext(147),     ext(163)},
    {keypad_divide,   ch('/'),      ch('/'),      ext(149),     ext(164)},
    {space,           ch(' '),      ch(' '),      ext(57),      ch(' ')},
    {enter,           ch(13),       ch(13),       ch(10),       ext(28)},
    {tab,             ch(9),        ext(15),      ext(148),     ext(165)},
    {backspace,       ch(8),        ch(8),        ch(127),      ext(14)},
    {escape,          ch(27),       ch(27),       ch(27),       ext(1)},
    {up,              ext(72),      ext(72),      ext(141),     ext(152)},
    {down,            ext(80),      ext(80),      ext(145),     ext(160)},
    {left,            ext(75),      ext(75),      ext(115),     ext(155)},
    {right,           ext(77),      ext(77),      ext(116),     ext(157)},
    {home,            ext(71),      ext(71),      ext(119),     ext(151)},
    {end,             ext(79),      ext(79),      ext(117),     ext(159)},
    {page_up,         ext(73),      ext(73),      ext(132),     ext(153)},
    {page_down,       ext(81),      ext(81),      ext(118),     ext(161)},
    {insert,          ext(82),      ext(82),      ext(146),     ext(162)},
    {delete_key,      ext(83),      ext(83),      ext(147),     ext(163)},
    {f1,              ext(59),      ext(84),      ext(94),      ext(104)},
    {f2,              ext(60),      ext(85),      ext(95),      ext(105)},
    {f3,              ext(61),      ext(86),      ext(96),      ext(106)},
    {f4,              ext(62),      ext(87),      ext(97),      ext(107)},
    {f5,              ext(63),      ext(88),      ext(98),      ext(108)},
    {f6,              ext(64),      ext(89),      ext(99),      ext(109)},
    {f7,              ext(65),      ext(90),      ext(100),     ext(110)},
    {f8,              ext(66),      ext(91),      ext(101),     ext(111)},
    {f9,              ext(67),      ext(92),      ext(102),     ext(112)},
    {f10,             ext(68),      ext(93),      ext(103),     ext(113)},
    {f11,             ext(133),     ext(135),     ext(137),     ext(139)},
    {f12,             ext(134),     ext(136),     ext(138),     ext(140)},
};
// clang-format on

constexpr bool in_key_order()
{
    // Running this at compile time also catches a table with too few rows, since reading past the
    // end of an array is no constant expression and stops the build.
    for (int k = 0; k < key_count; k++)
        if (static_cast<int>(table[k].which) != k)
            return false;
    // The loop looks at the first key_count rows only; this rejects a table with extra rows after
    // them.
    return sizeof table / sizeof table[0] == key_count;
}
static_assert(in_key_order(), "one row per key, in the order of the key list");

// The table read backwards: for each printable character, the key that
// types it, alone or with Shift, of the main block before the keypad.
struct typing {
    // Needed because key_press{} is itself a valid press, of the enum's first key, and so cannot
    // stand for a missing entry.
    bool found = false;
    key_press press{};
};

// Holds as long as the keypad keys stay together in the enum, from keypad_0 to keypad_divide; a
// key added between them counts as one of the keypad.
constexpr bool on_the_keypad(key which)
{
    return which >= keypad_0 && which <= keypad_divide;
}

// The array ends at 0x7e, the last printable ASCII character, and is indexed by the character
// itself.
constexpr std::array<typing, 0x7f> keys_typing()
{
    std::array<typing, 0x7f> keys{};
    // The first key noted for a character keeps it, so the order of the calls decides. The range
    // test drops control codes such as Enter's 13 as well as the -1 of an absent entry, which must
    // never become an index.
    auto note = [&](short code, key which, unsigned modifiers) {
        if (code >= 0x20 && code < 0x7f && !keys[code].found)
            keys[code] = {true, {which, modifiers, false}};
    };
    // Two passes over the table put the main block first. '*' is noted in the first pass as
    // digit_8 with Shift, so keypad_multiply, which types it without Shift, finds it taken in the
    // second.
    for (bool keypad : {false, true}) {
        for (const row& r : table) {
            if (on_the_keypad(r.which) != keypad)
                continue;
            // The plain column goes before the Shift one, so the space bar, which gives ' ' in
            // both, is recorded with no modifier.
            if (r.none.second < 0)
                note(r.none.first, r.which, 0);
            if (r.shift.second < 0)
                note(r.shift.first, r.which, shift);
        }
    }
    return keys;
}
constexpr std::array<typing, 0x7f> typed_by = keys_typing();

}  // namespace

// 'A' is 0x41 and gives key a with Shift, Caps Lock off. Enter's 13 lies inside the array but was
// never noted, and 0x7f or above lies outside it; both give none. Passing the press found to
// code_of returns the same character as a single code.
std::optional<key_press> key_typing(unsigned char character)
{
    if (character >= typed_by.size() || !typed_by[character].found)
        return std::nullopt;
    return typed_by[character].press;
}

// The key is used as an index without a range check, so it must be one of the enumerators. The
// order of the tests is the precedence of the modifiers: Ctrl+Alt+C reads the alt column and gives
// 0, then 46.
key_code code_of(key which, unsigned modifiers, bool caps_lock)
{
    const row& keys = table[static_cast<int>(which)];
    if (modifiers & alt)
        return keys.alt;
    if (modifiers & ctrl)
        return keys.ctrl;
    if (modifiers & shift)
        return keys.shift;
    // Reached only with no modifier held, so Shift and Caps Lock together still give a capital
    // rather than cancelling out. The test for a letter keeps Caps Lock from turning '1' into '!'.
    if (caps_lock && which >= key::a && which <= key::z)
        return keys.shift;
    return keys.none;
}

key_code code_of(const key_press& press)
{
    return code_of(press.which, press.modifiers, press.caps_lock);
}

// Not the same as reading the Shift column: keypad_decimal gives '.' with Shift there, yet is
// delete_key here. The operator keys are absent from the list and give none, as does keypad_5.
std::optional<key> keypad_navigation(key which)
{
    struct printed {
        key digit;
        key navigation;
    };
    constexpr printed on_keypad[] = {
        {keypad_0, insert}, {keypad_1, end},  {keypad_2, down},     {keypad_3, page_down},
        {keypad_4, left},   {keypad_6, right}, {keypad_7, home},    {keypad_8, up},
        {keypad_9, page_up}, {keypad_decimal, delete_key},
    };
    if (const printed* p = find_entry(on_keypad, &printed::digit, which))
        return p->navigation;
    return std::nullopt;
}

}  // namespace terminal
