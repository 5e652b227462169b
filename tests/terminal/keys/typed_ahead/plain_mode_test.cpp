// What keys typed ahead with the terminal's key reports on type: what the
// terminal sends for them in its plain mode, as the line mode would have
// taken them at a prompt.
#include "terminal/keys/typed_ahead/plain_mode.h"

#include <string>

#include <gtest/gtest.h>

#include "terminal/bytes.h"

namespace {

constexpr unsigned char del = 0x7f;

// Each key as decode takes it, one after the other, from kitty.
std::string typed(const std::string& bytes)
{
    terminal::decoder_setup kitty{del};
    kitty.forms.set(terminal::form_group::plain_mode, false);
    std::string got;
    for (auto rest = terminal::bytes_of(bytes); !rest.empty();) {
        terminal::decoded unit = terminal::decode(rest, false, kitty);
        got += terminal::text_typed_by(unit, rest.first(terminal::length_of(unit)), kitty);
        rest = rest.subspan(terminal::length_of(unit));
    }
    return got;
}

TEST(plain_mode, key_reports_type_what_the_plain_mode_sends)
{
    struct {
        const char* why;
        std::string reports;
        std::string plain;
    } cases[] = {
        {"a digit and Enter", "\x1b[55u\x1b[13u", "7\r"},
        {"Shift with a letter", "\x1b[97;2u", "A"},
        {"Backspace as the erase character", "\x1b[127u", "\x7f"},
        {"Ctrl with a letter as its control character", "\x1b[117;5u\x1b[119;5u\x1b[118;5u\x1b[100;5u\x1b[99;5u",
         "\x15\x17\x16\x04\x03"},
        {"Ctrl with a letter in xterm's form", "\x1b[27;5;117~", "\x15"},
        {"Alt as an Escape before the key", "\x1b[97;3u\x1b[13;3u", "\x1b" "a\x1b\r"},
        {"Ctrl with a digit", "\x1b[50;5u\x1b[54;5u\x1b[49;5u", std::string("\0\x1e" "1", 3)},
        {"an arrow and an arrow with Ctrl", "\x1b[A\x1b[1;5A", "\x1b[A\x1b[1;5A"},
        {"F1 as the plain mode sends it", "\x1b[P\x1b[1;2P", "\x1bOP\x1b[1;2P"},
        {"Shift+Tab", "\x1b[9;2u", "\x1b[Z"},
        {"plain characters, as xterm sends them", "-1\r", "-1\r"},
        {"Ctrl+J and an arrow, the same in both modes", "7\n\x1b[A", "7\n\x1b[A"},
        {"an Escape before a report, Alt with its key", "\x1b\x1b[55u", "\x1b" "7"},
        // Letters beyond ASCII in UTF-8; Shift takes the shifted letter the
        // report gives beside the key, and a key of another layout types its
        // own letter, not its US key's.
        {"letters beyond ASCII", "\x1b[57441u\x1b[106:74;2u\x1b[111u\x1b[227u\x1b[111u", "Jo\xc3\xa3o"},
        {"Shift with a letter beyond ASCII", "\x1b[227:195;2u", "\xc3\x83"},
        {"a letter of another layout", "\x1b[1092::97u", "\xd1\x84"},
        {"a letter in xterm's form", "\x1b[27;1;233~", "\xc3\xa9"},
        {"Caps Lock", "\x1b[97;65u", "A"},
        {"Caps Lock beyond ASCII", "\x1b[233;65u\x1b[231;65u\x1b[1092::97;65u", "\xc3\x89\xc3\x87\xd0\xa4"},
        {"Caps Lock with Shift", "\x1b[97:65;66u\x1b[233:201;66u", "a\xc3\xa9"},
        {"Caps Lock on a capital foot reports", "\x1b[65;65u", "A"},
        {"Ctrl with a letter beyond ASCII, Shift alone, Caps Lock alone", "\x1b[227;5u\x1b[57441u\x1b[57358u", ""},
        {"characters of three and four bytes", "\x1b[8364u\x1b[128512u", "\xe2\x82\xac\xf0\x9f\x98\x80"},
        // Codes no character has type nothing; a shifted letter out of range
        // gives way to the key's own, shifted.
        {"codes of no character", "\x1b[55296u\x1b[1114112u\x1b[99999999999u", ""},
        {"a shifted letter out of range", "\x1b[97:99999999;2u", "A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.plain, typed(c.reports)) << c.why;
}

}  // namespace
