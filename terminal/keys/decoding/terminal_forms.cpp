#include "terminal/keys/decoding/terminal_forms.h"

#include <algorithm>

#include "terminal/bytes.h"

namespace terminal {

namespace {

using enum key;
using enum form_group;

constexpr std::optional<key_press> as(key which, unsigned modifiers = 0)
{
    return key_press{which, modifiers, false};
}

constexpr std::optional<key_press> no_key = std::nullopt;

// The first form found wins: the console's meaning of CSI P before st's.
// clang-format off
constexpr terminal_form forms[] = {
    // F1 to F5 behind a second [ (CSI [ A to CSI [ E)
    {"\x1b[[A",  everywhere,    as(f1),                "the Linux console", "linux-console.keys"},
    {"\x1b[[B",  everywhere,    as(f2),                "the Linux console", "linux-console.keys"},
    {"\x1b[[C",  everywhere,    as(f3),                "the Linux console", "linux-console.keys"},
    {"\x1b[[D",  everywhere,    as(f4),                "the Linux console", "linux-console.keys"},
    {"\x1b[[E",  everywhere,    as(f5),                "the Linux console", "linux-console.keys"},
    // Alt with F1 to F4: xterm's older SS3 3 P with a stray [ before the O
    {"\x1b[O3P", everywhere,    as(f1, alt),           "Terminology",       "terminology.keys"},
    {"\x1b[O3Q", everywhere,    as(f2, alt),           "Terminology",       ""},
    {"\x1b[O3R", everywhere,    as(f3, alt),           "Terminology",       ""},
    {"\x1b[O3S", everywhere,    as(f4, alt),           "Terminology",       ""},
    // Pause, which no key of the table is; st's Delete elsewhere
    {"\x1b[P",   linux_console, no_key,                "the Linux console", "linux-console.keys"},
    // Ctrl+- and Ctrl+7 send 31 there, Ctrl+/ does not; elsewhere it is
    // Ctrl+/ or Ctrl+7
    {"\x1f",     linux_console, as(minus, ctrl),       "the Linux console", "linux-console.keys"},
    // The editing keys as ECMA-48's editing functions; with the kitty
    // protocol CSI P is F1
    {"\x1b[4h",  plain_mode,    as(insert),            "st",                "st.keys"},
    {"\x1b[L",   plain_mode,    as(insert, ctrl),      "st",                "st.keys"},
    {"\x1b[P",   plain_mode,    as(delete_key),        "st",                "st.keys"},
    {"\x1b[M",   plain_mode,    as(delete_key, ctrl),  "st",                "st.keys"},
    {"\x1b[2J",  plain_mode,    as(home, shift),       "st",                "st.keys"},
};
// clang-format on

// The endings of a CSI n ~ key: xterm's ~, and rxvt's (in urxvt.keys) for
// the modifiers, which it sends instead of a modifier parameter.
struct suffix {
    unsigned char final;
    unsigned modifiers;
};

constexpr suffix suffixes[] = {
    {'~', 0}, {'$', shift}, {'^', ctrl}, {'@', ctrl | shift},
};

}  // namespace

std::span<const terminal_form> terminal_forms()
{
    return forms;
}

const terminal_form* form_beginning(std::span<const unsigned char> bytes, const form_groups& groups)
{
    for (const terminal_form& f : forms)
        if (groups.contains(f.group) && text_of(bytes).starts_with(f.bytes))
            return &f;
    return nullptr;
}

bool begins_a_form(std::span<const unsigned char> bytes, const form_groups& groups)
{
    return std::any_of(std::begin(forms), std::end(forms), [&](const terminal_form& f) {
        return groups.contains(f.group) && f.bytes.size() > bytes.size() && f.bytes.starts_with(text_of(bytes));
    });
}

std::optional<unsigned> suffix_modifiers(unsigned char final)
{
    if (const suffix* s = find_entry(suffixes, &suffix::final, final))
        return s->modifiers;
    return std::nullopt;
}

}  // namespace terminal
