#include "terminal/keys/decoding/key_decoder.h"

#include <algorithm>
#include <array>
#include <optional>
#include <type_traits>

#include "terminal/bytes.h"

namespace terminal {

namespace {

using enum key;

// What ends a device control string in its 8-bit form (ST), as ESC \\ does
// in its 7-bit one.
constexpr unsigned char eight_bit_string_end = 0x9c;

decoded press(std::size_t length, key which, unsigned modifiers = 0, bool caps_lock = false)
{
    return pressed{length, {which, modifiers, caps_lock}};
}

decoded skip(std::size_t length)
{
    return skipped{length};
}

decoded need_more(bool answer_begun = false)
{
    return cut_short{answer_begun};
}

decoded answer(std::size_t length, terminal_answer::form kind, int value = 0, int state = 0,
               std::span<const unsigned char> text = {})
{
    return answered{length, {kind, value, state, text}};
}

bool is_cut_short(const decoded& unit)
{
    return std::holds_alternative<cut_short>(unit);
}

// What a key report says of a press, or of bytes skipped: its form, and
// the character it types.
void note_report(decoded& unit, bool key_report, char32_t text)
{
    if (auto* p = std::get_if<pressed>(&unit)) {
        p->key_report = key_report;
        p->text = text;
    } else if (auto* k = std::get_if<skipped>(&unit)) {
        k->key_report = key_report;
        k->text = text;
    }
}

// Control characters as the terminal sends them for Ctrl with a key. Where
// two keys send the same byte the likelier one is listed; in most such
// pairs both keys have the same code in the table (Tab and Ctrl+I are 9,
// Enter and Ctrl+M 13, Ctrl+J and Ctrl+Enter 10, Escape and Ctrl+[ 27).
// Not so for 0, which is Ctrl+Space here rather than the rarer Ctrl+2, and
// for 31, which xterm, kitty, st and mlterm send for Ctrl+/ and Ctrl+7 (no
// code: passed over) and only urxvt for Ctrl+- as well.
struct control_key {
    unsigned char byte;
    key which;
    unsigned modifiers;
};

constexpr control_key control_keys[] = {
    {0x00, space, ctrl},       {0x09, tab, 0},           {0x0a, j, ctrl},
    {0x0d, enter, 0},          {0x1b, escape, 0},        {0x1c, backslash, ctrl},
    {0x1d, right_bracket, ctrl}, {0x1e, digit_6, ctrl},  {0x1f, slash, ctrl},
};

// The final byte of CSI and SS3 sequences: xterm and the terminals that
// follow it, the Linux console, rxvt, screen and tmux.
struct final_key {
    unsigned char final;
    key which;
    unsigned modifiers;
};

constexpr final_key csi_finals[] = {
    {'A', up, 0},    {'B', down, 0},   {'C', right, 0},  {'D', left, 0},   {'H', home, 0},
    {'F', end, 0},   {'P', f1, 0},     {'Q', f2, 0},     {'R', f3, 0},     {'S', f4, 0},
    {'Z', tab, shift},
    // rxvt's Shift with an arrow
    {'a', up, shift}, {'b', down, shift}, {'c', right, shift}, {'d', left, shift},
};

constexpr final_key ss3_finals[] = {
    {'A', up, 0},    {'B', down, 0},   {'C', right, 0},  {'D', left, 0},   {'H', home, 0},
    {'F', end, 0},   {'P', f1, 0},     {'Q', f2, 0},     {'R', f3, 0},     {'S', f4, 0},
    // rxvt's Ctrl with an arrow
    {'a', up, ctrl}, {'b', down, ctrl}, {'c', right, ctrl}, {'d', left, ctrl},
    // the keypad in application mode
    {'M', enter, 0}, {'j', keypad_multiply, 0}, {'k', keypad_add, 0}, {'m', keypad_subtract, 0},
    {'n', keypad_decimal, 0}, {'o', keypad_divide, 0}, {'p', keypad_0, 0}, {'q', keypad_1, 0},
    {'r', keypad_2, 0}, {'s', keypad_3, 0}, {'t', keypad_4, 0}, {'u', keypad_5, 0},
    {'v', keypad_6, 0}, {'w', keypad_7, 0}, {'x', keypad_8, 0}, {'y', keypad_9, 0},
};

// The number of CSI n ~ sequences.
struct tilde_key {
    int number;
    key which;
    unsigned modifiers;
};

constexpr tilde_key tilde_keys[] = {
    {1, home, 0},   {2, insert, 0}, {3, delete_key, 0}, {4, end, 0},  {5, page_up, 0}, {6, page_down, 0},
    {7, home, 0},   {8, end, 0},  // rxvt
    {11, f1, 0},  {12, f2, 0},  {13, f3, 0},  {14, f4, 0},  {15, f5, 0},
    {17, f6, 0},  {18, f7, 0},  {19, f8, 0},  {20, f9, 0},  {21, f10, 0}, {23, f11, 0}, {24, f12, 0},
    // Shift with F1 to F8 on the Linux console; rxvt sends some of these
    // for Shift with F3 to F10, but the console is the likelier terminal.
    {25, f1, shift}, {26, f2, shift}, {28, f3, shift}, {29, f4, shift},
    {31, f5, shift}, {32, f6, shift}, {33, f7, shift}, {34, f8, shift},
};

decoded decode_character(unsigned char byte, unsigned char erase)
{
    if (std::optional<key_press> typing = key_typing(byte))
        return press(1, typing->which, typing->modifiers);
    // The terminal's erase character is Backspace; the other of DEL and
    // Ctrl+H is what terminals send for Ctrl+Backspace (xterm, VTE, kitty),
    // likelier here than Ctrl+H itself.
    if (byte == 0x7f || byte == 0x08)
        return press(1, backspace, byte == erase ? 0u : unsigned{ctrl});
    if (const control_key* c = find_entry(control_keys, &control_key::byte, byte))
        return press(1, c->which, c->modifiers);
    if (byte >= 0x01 && byte <= 0x1a)
        return press(1, static_cast<key>(byte - 1), ctrl);
    return skip(1);
}

// A character of another alphabet, read whole so that none of its bytes is
// taken for a key of its own.
decoded decode_utf8(std::span<const unsigned char> bytes, bool more_may_come)
{
    unsigned char lead = bytes[0];
    std::size_t length = lead >= 0xf0 && lead <= 0xf4 ? 4 : lead >= 0xe0 && lead <= 0xef ? 3
                       : lead >= 0xc2 && lead <= 0xdf ? 2 : 1;
    for (std::size_t k = 1; k < length; k++) {
        if (k == bytes.size())
            return more_may_come ? need_more() : skip(k);
        if ((bytes[k] & 0xc0) != 0x80)
            return skip(k);
    }
    return skip(length);
}

// xterm's modifier parameter: 1 + the sum of Shift 1, Alt 2, Ctrl 4 (Meta
// and Super above them have no column of their own and are left out).
unsigned xterm_modifiers(int parameter)
{
    return parameter > 1 ? static_cast<unsigned>(parameter - 1) & (shift | alt | ctrl) : 0;
}

// The one parser of parameters, keys' and answers' alike: up to four
// parameters of up to three colon-separated parts each (kitty's key report
// is code:shifted:base ; modifiers:event). A private marker (< = > ?) is
// the framing's to note, and counts for nothing here.
struct parameters {
    int value[4][3] = {};
    int count = 0;
    bool parts = false;  // a colon
    int operator[](int k) const { return value[k][0]; }
};

parameters parse_parameters(std::span<const unsigned char> text)
{
    parameters p;
    int part = 0;
    for (unsigned char byte : text) {
        if (p.count == 0)
            p.count = 1;
        if (byte >= '0' && byte <= '9') {
            int& v = p.value[p.count - 1][part];
            if (v < 10000000)
                v = v * 10 + (byte - '0');
        } else if (byte == ';') {
            part = 0;
            if (p.count < 4)
                p.count++;
        } else if (byte == ':') {
            p.parts = true;
            part = part < 2 ? part + 1 : part;
        }
    }
    return p;
}

// Keys reported by the code of their character (kitty's CSI code u, xterm's
// CSI 27 ; modifiers ; code ~ and CSI code ; modifiers u). Characters take
// their key from the US layout; kitty numbers the keys without a character
// from 57344 on, and foot's CSI 27 form gives the keypad's X keysyms.
struct coded_key {
    int code;
    key which;
};

constexpr coded_key coded_keys[] = {
    {13, enter},   {9, tab},   {127, backspace}, {8, backspace}, {27, escape},
    {57410, keypad_divide}, {57411, keypad_multiply},
    {57412, keypad_subtract}, {57413, keypad_add}, {57414, enter},
    {0xffaf, keypad_divide}, {0xffaa, keypad_multiply},
    {0xffad, keypad_subtract}, {0xffab, keypad_add}, {0xff8d, enter},
};

// The keypad keys that are a digit with Num Lock on and a navigation key
// with it off; kitty reports either code, and its Num Lock bit decides.
struct keypad_key {
    int digit_code;
    int navigation_code;
    key digit;
};

constexpr keypad_key keypad_keys[] = {
    {57399, 57425, keypad_0}, {57400, 57424, keypad_1}, {57401, 57420, keypad_2}, {57402, 57422, keypad_3},
    {57403, 57417, keypad_4}, {57404, 57427, keypad_5}, {57405, 57418, keypad_6}, {57406, 57423, keypad_7},
    {57407, 57419, keypad_8}, {57408, 57421, keypad_9}, {57409, 57426, keypad_decimal},
};

constexpr unsigned caps_lock_bit = 64;
constexpr unsigned num_lock_bit = 128;
constexpr int key_release = 3;

// The key of the table a code names, with the modifiers and locks held.
decoded key_of_code(std::size_t length, int code, unsigned modifiers, unsigned locks, bool caps_lock)
{
    for (const keypad_key& k : keypad_keys) {
        if (code != k.digit_code && code != k.navigation_code)
            continue;
        if (locks & num_lock_bit)
            return press(length, k.digit, modifiers);
        std::optional<key> navigation = keypad_navigation(k.digit);
        return navigation ? press(length, *navigation, modifiers) : skip(length);
    }
    if (const coded_key* c = find_entry(coded_keys, &coded_key::code, code))
        return press(length, c->which, modifiers);
    if (code >= 0x20 && code < 0x7f) {
        decoded character = decode_character(static_cast<unsigned char>(code), 0);
        if (const auto* p = std::get_if<pressed>(&character))
            return press(length, p->key.which, p->key.modifiers | modifiers, caps_lock);
    }
    // Modifier keys alone, the lock keys, Pause, Print Screen, the logo and
    // menu keys, and characters of other alphabets: no key of the table.
    return skip(length);
}

// The letters of the alphabets an operator is likeliest to type, in their
// two cases: every `step`-th from `first` to `last` is a small letter, its
// capital `to_capital` away. Beyond them a letter keeps its case.
struct letter_range {
    char32_t first, last;
    int step, to_capital;
};

constexpr letter_range letter_ranges[] = {
    {0x61, 0x7a, 1, -0x20},   {0xe0, 0xf6, 1, -0x20},   {0xf8, 0xfe, 1, -0x20},   {0xff, 0xff, 1, 0x79},
    {0x101, 0x137, 2, -1},    {0x13a, 0x148, 2, -1},    {0x14b, 0x177, 2, -1},    {0x17a, 0x17e, 2, -1},
    {0x3b1, 0x3c1, 1, -0x20}, {0x3c3, 0x3cb, 1, -0x20}, {0x430, 0x44f, 1, -0x20}, {0x450, 0x45f, 1, -0x50},
};

// The capital of a small letter.
std::optional<char32_t> capital_of(char32_t c)
{
    for (const letter_range& r : letter_ranges)
        if (c >= r.first && c <= r.last && (c - r.first) % static_cast<char32_t>(r.step) == 0)
            return static_cast<char32_t>(static_cast<int>(c) + r.to_capital);
    return std::nullopt;
}

// A letter's other case: a small letter's capital, a capital's small letter.
char32_t other_case(char32_t c)
{
    if (std::optional<char32_t> capital = capital_of(c))
        return *capital;
    for (const letter_range& r : letter_ranges) {
        auto small = static_cast<char32_t>(static_cast<int>(c) - r.to_capital);
        if (capital_of(small) == c)
            return small;
    }
    return c;
}

// The character a key reported by its code types, when it types one: the
// code itself, which is the character of the layout in use, or with Shift
// the shifted one the terminal gives beside it (kitty's alternate key),
// else the capital of a letter; with Caps Lock as the terminal's plain
// mode types it. Keys without a character (kitty numbers them from 57344 on, in
// Unicode's private use area), the control characters, and any key with
// Ctrl type none here.
char32_t character_typed(int code, int shifted, unsigned modifiers, bool caps_lock)
{
    constexpr int first_private = 0xe000, last_private = 0xf8ff, last_character = 0x10ffff;
    bool character = code >= 0x20 && code != 0x7f && code <= last_character && (code < 0xd800 || code > 0xdfff) &&
                     (code < first_private || code > last_private);
    if (!character || (modifiers & ctrl) != 0)
        return 0;
    auto own = static_cast<char32_t>(code);
    bool shifted_key = (modifiers & shift) != 0;
    char32_t typed = own;
    if (shifted_key && shifted > 0 && shifted <= last_character)
        typed = static_cast<char32_t>(shifted);
    else if (shifted_key && capital_of(own))
        typed = *capital_of(own);
    // Caps Lock makes a small letter a capital (foot reports the capital
    // itself), and with Shift a capital small.
    if (caps_lock && capital_of(typed))
        typed = *capital_of(typed);
    else if (caps_lock && shifted_key)
        typed = other_case(typed);
    return typed;
}

// `code` is the key's in the US layout (kitty's base layout key, where it
// gives one), `own` the key's code in the layout in use and `shifted` its
// shifted one (0 when not given): they give the text it types.
decoded decode_coded_key(std::size_t length, int code, int own, int shifted, int modifier_parameter, int event)
{
    if (event == key_release)
        return skip(length);
    unsigned modifiers = xterm_modifiers(modifier_parameter);
    unsigned locks = modifier_parameter > 1 ? static_cast<unsigned>(modifier_parameter - 1) : 0u;
    bool caps_lock = (locks & caps_lock_bit) != 0;
    decoded got = key_of_code(length, code, modifiers, locks, caps_lock);
    note_report(got, true, character_typed(own, shifted, modifiers, caps_lock));
    return got;
}

decoded decode_ss3(std::span<const unsigned char> bytes)
{
    std::size_t end = 2;
    while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9')
        end++;
    if (end == bytes.size())
        return end >= longest_sequence ? skip(end) : need_more();
    if (bytes[end] < 0x40 || bytes[end] > 0x7e)
        return skip(end);  // not a sequence after all: drop what was read of it
    parameters p = parse_parameters(bytes.subspan(2, end - 2));
    if (const final_key* f = find_entry(ss3_finals, &final_key::final, bytes[end]))
        return press(end + 1, f->which, f->modifiers | xterm_modifiers(p[0]));
    return skip(end + 1);
}

bool is_final_byte(unsigned char byte)
{
    return byte >= 0x40 && byte <= 0x7e;
}

// A second [ takes one byte more, the final; what it is, the terminal
// forms say.
decoded decode_csi_bracket(std::span<const unsigned char> bytes)
{
    if (bytes.size() == 3)
        return need_more();
    return skip(is_final_byte(bytes[3]) ? 4 : 3);
}

// Parameters, intermediate bytes and the final byte; a suffix of a CSI n ~
// key ends it where an intermediate byte could not.
decoded decode_csi(std::span<const unsigned char> bytes)
{
    if (bytes.size() >= 3 && bytes[2] == '[')
        return decode_csi_bracket(bytes);
    std::size_t end = 2;
    bool private_marker = false;  // a report's: no key has one, nor a key's suffix
    for (; end < bytes.size() && bytes[end] >= 0x30 && bytes[end] <= 0x3f; end++)
        private_marker = private_marker || bytes[end] >= 0x3c;
    if (end < bytes.size() && (private_marker || !suffix_modifiers(bytes[end])))
        while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x2f)
            end++;
    if (end == bytes.size())
        return end >= longest_sequence ? skip(end) : need_more();
    unsigned char final = bytes[end];
    if ((private_marker || !suffix_modifiers(final)) && !is_final_byte(final))
        return skip(end);  // not a sequence after all: drop what was read of it
    std::size_t length = end + 1;
    // A report nobody asked for, within the length of any answer.
    if (private_marker)
        return length <= longest_answer ? answer(length, terminal_answer::other_report) : skip(length);

    parameters p = parse_parameters(bytes.subspan(2, end - 2));
    // A cursor position report has the form of F3 with modifiers, which
    // terminals send as CSI 1 ; modifiers R: one of another row is a report,
    // never a key. On the first row the two cannot be told apart, and the
    // key is kept: a report nobody asked for is rarer than the key.
    if (final == 'R' && p.count == 2 && !p.parts && p[0] != 1)
        return answer(length, terminal_answer::cursor_position, p[0], p[1]);
    if (final == 'u') {
        // kitty reports the key of the base (US) layout as the third part
        // when it differs from the key's own code.
        int code = p.value[0][2] ? p.value[0][2] : p[0];
        return decode_coded_key(length, code, p[0], p.value[0][1], p.value[1][0], p.value[1][1]);
    }
    if (final == '~' && p[0] == 27 && p.count == 3)
        return decode_coded_key(length, p[2], p[2], 0, p[1], 0);
    unsigned modifiers = xterm_modifiers(p[1]);
    if (std::optional<unsigned> suffix = suffix_modifiers(final)) {
        const tilde_key* t = find_entry(tilde_keys, &tilde_key::number, p[0]);
        return t ? press(length, t->which, t->modifiers | modifiers | *suffix) : skip(length);
    }
    if (const final_key* f = find_entry(csi_finals, &final_key::final, final))
        return press(length, f->which, f->modifiers | modifiers);
    return skip(length);
}

// What the grammar read, unless the bytes begin with a terminal form of
// the groups read: the form's meaning then, or, while more may come, more
// awaited when the bytes after what was read go on into a longer form
// (ESC [ O, a lost focus, and a 3 after it begin ESC [ O 3 P).
decoded with_terminal_forms(std::span<const unsigned char> bytes, decoded read, bool more_may_come,
                            const form_groups& groups)
{
    if (is_cut_short(read))
        return read;
    if (const terminal_form* f = form_beginning(bytes, groups)) {
        std::size_t length = f->bytes.size();
        return f->press ? press(length, f->press->which, f->press->modifiers) : skip(length);
    }
    if (more_may_come && bytes.size() > length_of(read) && begins_a_form(bytes, groups))
        return need_more();
    return read;
}

// The bytes begin as every answer does and no key does: ESC [ ?, ESC [ >
// or ESC P >. (Alt+Shift+P sends ESC P, and a key typed right after it may
// follow in the same packet: ESC P and a digit is no answer.)
bool begins_answer(std::span<const unsigned char> bytes)
{
    if (bytes.size() < 3 || bytes[0] != escape_byte)
        return false;
    if (bytes[1] == '[')
        return bytes[2] == '?' || bytes[2] == '>';
    return bytes[1] == 'P' && bytes[2] == '>';
}

// Whether the bytes can still become an answer, once the part of them that
// would be one is cut short: awaited while more may come and they are
// shorter than any answer; keys otherwise.
std::optional<decoded> answer_cut_short(std::span<const unsigned char> bytes, bool more_may_come)
{
    if (more_may_come && bytes.size() < longest_answer)
        return need_more(true);
    return std::nullopt;
}

// The answers that begin ESC [ ? and ESC [ >: digits and semicolons, then
// the final byte (and for a mode report, $ y), within `longest_answer`
// bytes. None when the bytes are no such answer, and the key grammar
// takes them.
std::optional<decoded> decode_csi_answer(std::span<const unsigned char> bytes, bool more_may_come)
{
    std::size_t within = std::min(bytes.size(), longest_answer);
    std::size_t end = 3;
    while (end < within && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';'))
        end++;
    if (end == within)
        return answer_cut_short(bytes, more_may_come);
    parameters p = parse_parameters(bytes.subspan(3, end - 3));
    unsigned char final = bytes[end];
    bool query = bytes[2] == '?';
    if (query && final == 'u')
        return answer(end + 1, terminal_answer::kitty_flags, p[0]);
    if (query && final == '$') {
        if (end + 1 == within)
            return answer_cut_short(bytes, more_may_come);
        if (bytes[end + 1] != 'y')
            return std::nullopt;
        return answer(end + 2, terminal_answer::mode_report, p[0], p[1]);
    }
    if (query && final == 'c')
        return answer(end + 1, terminal_answer::primary_attributes);
    if (!query && final == 'c')
        return answer(end + 1, terminal_answer::secondary_attributes, p[0]);
    if (!query && final == 'm' && p[0] == 4)
        return answer(end + 1, terminal_answer::modify_other_keys, p[1]);
    return std::nullopt;
}

// The version, a device control string DCS > | text ST, ST being ESC \.
// ESC P alone may begin one until the terminal is quiet.
std::optional<decoded> decode_dcs_answer(std::span<const unsigned char> bytes, bool more_may_come)
{
    if (bytes.size() == 2)
        return more_may_come ? std::optional(need_more()) : std::nullopt;
    if (bytes[2] != '>')
        return std::nullopt;
    if (bytes.size() == 3)
        return answer_cut_short(bytes, more_may_come);
    if (bytes[3] != '|')
        return std::nullopt;
    std::size_t within = std::min(bytes.size(), longest_answer);
    for (std::size_t end = 4; end < within; end++) {
        if (bytes[end] == eight_bit_string_end)
            return answer(end + 1, terminal_answer::version, 0, 0, bytes.subspan(4, end - 4));
        if (end + 1 < within && bytes[end] == escape_byte && bytes[end + 1] == '\\')
            return answer(end + 2, terminal_answer::version, 0, 0, bytes.subspan(4, end - 4));
    }
    return answer_cut_short(bytes, more_may_come);
}

// The forms of a key report, of a CSI sequence as decode_csi framed it:
// CSI code ; modifiers u and CSI 27 ; modifiers ; code ~.
bool is_key_report(std::span<const unsigned char> csi)
{
    if (csi.size() < 4 || csi[2] == '?' || csi[2] == '>')
        return false;
    unsigned char final = csi.back();
    return final == 'u' || (final == '~' && csi[2] == '2' && csi[3] == '7' && csi.size() > 4 && csi[4] == ';');
}

// An escape sequence proper, ESC [ or ESC O and what follows, a terminal's
// own forms among them; none when the terminal's silence cut it short, so
// that the bytes were Alt with [ or O.
std::optional<decoded> decode_sequence(std::span<const unsigned char> bytes, bool more_may_come,
                                       const decoder_setup& setup)
{
    decoded read = bytes[1] == '[' ? decode_csi(bytes) : decode_ss3(bytes);
    decoded sequence = with_terminal_forms(bytes, read, more_may_come, setup.forms);
    if (is_cut_short(sequence) && !more_may_come)
        return std::nullopt;
    // The text a report gives is its own (decode_coded_key's); any other
    // unit of a report's form types none.
    bool key_report = bytes[1] == '[' && is_key_report(bytes.first(length_of(sequence)));
    if (const auto* p = std::get_if<pressed>(&sequence))
        note_report(sequence, key_report, key_report ? p->text : 0);
    else if (const auto* k = std::get_if<skipped>(&sequence))
        note_report(sequence, key_report, key_report ? k->text : 0);
    return sequence;
}

// What begins with another byte than Escape: a character, or a terminal's
// form that begins with one.
decoded decode_unescaped(std::span<const unsigned char> bytes, bool more_may_come, const decoder_setup& setup)
{
    if (bytes[0] >= 0x80)
        return decode_utf8(bytes, more_may_come);
    return with_terminal_forms(bytes, decode_character(bytes[0], setup.erase), more_may_come, setup.forms);
}

// Alt with a key: the Escape in front of what the key alone sends. A report
// behind an Escape is not in a report's form: it goes as sent.
decoded with_alt(decoded unit)
{
    note_report(unit, false, 0);
    if (auto* p = std::get_if<pressed>(&unit)) {
        p->key.modifiers |= alt;
        p->length += 1;
    } else if (auto* k = std::get_if<skipped>(&unit)) {
        k->length += 1;
    }
    return unit;
}

std::optional<decoded> decode_eight_bit(std::span<const unsigned char> bytes, bool more_may_come,
                                        const decoder_setup& setup);

// Two Escapes. The second is Alt with Escape when nothing follows it, or
// only an answer, and Alt with the escape sequence it begins (urxvt's Alt
// with an arrow); in front of anything else the first is the Escape key
// alone. So the first is decided at once before a third Escape or another
// key, and awaited only while what follows may still begin a sequence or an
// answer: the grammar looks no further than two Escapes and a sequence.
decoded decode_two_escapes(std::span<const unsigned char> bytes, bool more_may_come, const decoder_setup& setup)
{
    auto after = bytes.subspan(2);
    if (after.empty())
        return more_may_come ? need_more() : press(2, escape, alt);
    if (begins_answer(after))
        return press(2, escape, alt);
    if (after[0] == '[' || after[0] == 'O') {
        std::optional<decoded> sequence = decode_sequence(bytes.subspan(1), more_may_come, setup);
        if (sequence && is_cut_short(*sequence))
            return *sequence;
        // An Escape before a report is the Escape key, as before an answer.
        if (sequence && std::holds_alternative<answered>(*sequence))
            return press(1, escape);
        if (sequence)
            return with_alt(*sequence);
    }
    // ESC P may still begin a version, which an Escape in front of it stands
    // before as the Escape key.
    if (after[0] == 'P' && after.size() == 1 && more_may_come)
        return need_more();
    return press(1, escape);
}

decoded decode_escape(std::span<const unsigned char> bytes, bool more_may_come, const decoder_setup& setup)
{
    if (bytes.size() == 1)
        return more_may_come ? need_more() : press(1, escape);

    if (begins_answer(bytes) && bytes[1] == '[') {
        if (std::optional<decoded> a = decode_csi_answer(bytes, more_may_come))
            return *a;
    }
    if (bytes[1] == 'P') {
        if (std::optional<decoded> a = decode_dcs_answer(bytes, more_may_come))
            return *a;
    }
    if (bytes[1] == '[' || bytes[1] == 'O') {
        if (std::optional<decoded> sequence = decode_sequence(bytes, more_may_come, setup))
            return *sequence;
    }
    // An Escape typed just before an answer is the Escape key, not Alt with
    // the answer's first byte; so it is before a sequence in an 8-bit form.
    if (begins_answer(bytes.subspan(1)))
        return press(1, escape);
    if (std::optional<decoded> sequence = decode_eight_bit(bytes.subspan(1), more_may_come, setup))
        return is_cut_short(*sequence) ? *sequence : press(1, escape);
    if (bytes[1] == escape_byte)
        return decode_two_escapes(bytes, more_may_come, setup);
    return with_alt(decode_unescaped(bytes.subspan(1), more_may_come, setup));
}

// The 8-bit introducers and the 7-bit forms they stand for.
struct eight_bit_introducer {
    unsigned char byte;
    unsigned char after_escape;
};

constexpr eight_bit_introducer eight_bit_introducers[] = {{0x9b, '['}, {0x8f, 'O'}, {0x90, 'P'}};

// A sequence that begins with an 8-bit introducer, read as its 7-bit form
// is: CSI and SS3 whatever follows, DCS only where an answer begins (no
// key sends one, but a byte 0x90 alone is a character of another
// alphabet). None for any other byte. The 8-bit bytes never begin a UTF-8
// character, and inside one they are taken with it, so that an accented
// letter is never read as one.
std::optional<decoded> decode_eight_bit(std::span<const unsigned char> bytes, bool more_may_come,
                                        const decoder_setup& setup)
{
    const eight_bit_introducer* introducer =
        find_entry(eight_bit_introducers, &eight_bit_introducer::byte, bytes[0]);
    if (!introducer || (introducer->after_escape == 'P' && bytes.size() > 1 && bytes[1] != '>'))
        return std::nullopt;
    // Longer than any answer or sequence that is read whole.
    std::array<unsigned char, longest_answer + 1> seven_bit;
    std::size_t size = std::min(bytes.size() - 1, seven_bit.size() - 2);
    seven_bit[0] = escape_byte;
    seven_bit[1] = introducer->after_escape;
    std::copy_n(bytes.begin() + 1, size, seven_bit.begin() + 2);
    std::span<const unsigned char> as_seven_bit(seven_bit.data(), size + 2);
    decoded got = decode_escape(as_seven_bit, more_may_come, setup);
    if (is_cut_short(got))
        return got;
    if (const auto* p = std::get_if<pressed>(&got); p && (p->key.modifiers & alt) != 0 && p->length <= 2)
        return std::nullopt;  // no sequence after all: the 7-bit form was Alt with a key
    note_report(got, false, 0);
    // One byte shorter than the 7-bit form; an answer's text within the
    // bytes decoded, not the copy.
    std::visit(
        [&](auto& unit) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(unit)>, cut_short>)
                unit.length -= 1;
            if constexpr (std::is_same_v<std::decay_t<decltype(unit)>, answered>) {
                std::span<const unsigned char>& text = unit.reply.text;
                if (!text.empty())
                    text = bytes.subspan(static_cast<std::size_t>(text.data() - seven_bit.data()) - 1, text.size());
            }
        },
        got);
    return got;
}

}  // namespace

std::size_t length_of(const decoded& unit)
{
    return std::visit(
        [](const auto& u) -> std::size_t {
            if constexpr (std::is_same_v<std::decay_t<decltype(u)>, cut_short>)
                return 0;
            else
                return u.length;
        },
        unit);
}

decoded decode(std::span<const unsigned char> bytes, bool more_may_come, const decoder_setup& setup)
{
    if (bytes.empty())
        return need_more();
    if (bytes[0] == escape_byte)
        return decode_escape(bytes, more_may_come, setup);
    if (std::optional<decoded> sequence = decode_eight_bit(bytes, more_may_come, setup))
        return *sequence;
    return decode_unescaped(bytes, more_may_come, setup);
}

}  // namespace terminal
