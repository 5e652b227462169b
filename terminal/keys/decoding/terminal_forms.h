#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "terminal/keys/decoding/key_table.h"

namespace terminal {

// When the forms of a group are read: the forms one terminal sends for a key
// while another sends the same bytes for another key, or for none, apply
// only where that terminal was found.
enum class form_group : unsigned char {
    everywhere,     // no other terminal sends these bytes for anything else
    plain_mode,     // the keys' plain forms: the kitty protocol gives these bytes to other keys
    linux_console,  // the kernel's virtual terminal, known by its device
};

// The groups that apply to one terminal.
class form_groups {
public:
    constexpr form_groups(std::initializer_list<form_group> groups)
    {
        for (form_group g : groups)
            set(g, true);
    }
    constexpr void set(form_group g, bool applies) { bits_ = applies ? bits_ | bit(g) : bits_ & ~bit(g); }
    constexpr bool contains(form_group g) const { return (bits_ & bit(g)) != 0; }

private:
    static constexpr unsigned bit(form_group g) { return 1u << static_cast<unsigned>(g); }
    unsigned bits_ = 0;
};

// What a terminal is taken to be until it is known better: one in its
// plain mode, like most.
inline constexpr form_groups usual_forms = {form_group::everywhere, form_group::plain_mode};

// A whole sequence that only some terminals send, and the key it is there,
// or no key of the table at all.
struct terminal_form {
    std::string_view bytes;  // from the first byte to the last
    form_group group;
    std::optional<key_press> press;
    const char* terminals;  // that send it
    const char* fixture;    // the recording that shows it, in tests/terminal/keys/decoding/key_fixtures;
                            // empty where the form was seen by hand (doc/terminals.md)
};

std::span<const terminal_form> terminal_forms();

// The first form of the groups that the bytes begin with.
const terminal_form* form_beginning(std::span<const unsigned char> bytes, const form_groups& groups);

// Whether the bytes are the start of a longer form of the groups.
bool begins_a_form(std::span<const unsigned char> bytes, const form_groups& groups);

// The modifiers that the final byte of a CSI n ~ key adds: none for ~
// itself, those of rxvt's other endings, nothing for a byte that ends no
// such key.
std::optional<unsigned> suffix_modifiers(unsigned char final);

}  // namespace terminal
