#pragma once

#include <span>
#include <string_view>

namespace terminal {

// What a terminal sends is bytes, held in strings: the one view of either as
// the other.
inline std::span<const unsigned char> bytes_of(std::string_view text)
{
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

inline std::string_view text_of(std::span<const unsigned char> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The byte that begins every escape sequence, and the Escape key's.
inline constexpr unsigned char escape_byte = 0x1b;

}  // namespace terminal
