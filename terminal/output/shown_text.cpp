#include "terminal/output/shown_text.h"

#include "terminal/bytes.h"

namespace terminal {

namespace {

bool is_continuation(unsigned char byte)
{
    return (byte & 0xc0) == 0x80;
}

// The bytes of a UTF-8 character that begins with `lead`, and the range
// its second byte must be in (no overlong form, no surrogate, nothing past
// U+10FFFF); 0 for a byte that begins none.
struct lead_byte {
    std::size_t length;
    unsigned char second_low, second_high;
};

lead_byte lead_of(unsigned char byte)
{
    if (byte < 0x80)
        return {1, 0, 0};
    if (byte >= 0xc2 && byte <= 0xdf)
        return {2, 0x80, 0xbf};
    if (byte == 0xe0)
        return {3, 0xa0, 0xbf};
    if (byte == 0xed)
        return {3, 0x80, 0x9f};
    if (byte >= 0xe1 && byte <= 0xef)
        return {3, 0x80, 0xbf};
    if (byte == 0xf0)
        return {4, 0x90, 0xbf};
    if (byte >= 0xf1 && byte <= 0xf3)
        return {4, 0x80, 0xbf};
    if (byte == 0xf4)
        return {4, 0x80, 0x8f};
    return {0, 0, 0};
}

// The C1 control a character is, or -1: at a UTF-8 terminal U+0080 to
// U+009F, and a byte 0x80 to 0x9F that is no part of a character; at a
// character-a-byte one the bytes its charset makes controls.
int c1_control(std::span<const unsigned char> character, const charset& set)
{
    unsigned char first = character[0];
    if (set.utf8) {
        if (character.size() == 2 && first == 0xc2 && character[1] <= 0x9f)
            return character[1];
        return character.size() == 1 && first >= 0x80 && first <= 0x9f ? first : -1;
    }
    bool control = first >= 0x80 && first <= 0x9f && (set.c1_bytes >> (first - 0x80) & 1) != 0;
    return control ? first : -1;
}

bool is_c0_control(unsigned char byte)
{
    return (byte < 0x20 && byte != '\t') || byte == 0x7f;
}

}  // namespace

std::size_t character_length(std::span<const unsigned char> bytes, const charset& set, bool more_may_come)
{
    if (bytes.empty())
        return 0;
    if (!set.utf8)
        return 1;
    lead_byte lead = lead_of(bytes[0]);
    if (lead.length <= 1)
        return 1;
    for (std::size_t k = 1; k < lead.length; k++) {
        if (k == bytes.size())
            return more_may_come ? 0 : 1;
        bool fits = k == 1 ? bytes[k] >= lead.second_low && bytes[k] <= lead.second_high : is_continuation(bytes[k]);
        if (!fits)
            return 1;
    }
    return lead.length;
}

void append_shown_character(std::string& shown, std::span<const unsigned char> character, const charset& set)
{
    if (int control = c1_control(character, set); control >= 0) {
        shown += "M-^";
        shown += static_cast<char>((control - 0x80) ^ 0x40);
        return;
    }
    if (character.size() == 1 && is_c0_control(character[0])) {
        shown += '^';
        shown += static_cast<char>(character[0] ^ 0x40);
        return;
    }
    shown += text_of(character);
}

int shown_columns(std::span<const unsigned char> character, const charset& set)
{
    if (c1_control(character, set) >= 0)
        return 4;
    return character.size() == 1 && is_c0_control(character[0]) ? 2 : 1;
}

void append_shown(std::string& shown, std::string_view text, const charset& set)
{
    for (auto rest = bytes_of(text); !rest.empty();) {
        std::size_t length = character_length(rest, set, false);
        append_shown_character(shown, rest.first(length), set);
        rest = rest.subspan(length);
    }
}

}  // namespace terminal
