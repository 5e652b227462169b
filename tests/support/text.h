#pragma once

#include <cstddef>
#include <string>

namespace testing_support {

// How many times `part` occurs in `text`.
inline std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        found++;
    return found;
}

// A literal's bytes, zero bytes inside it included, its length taken from
// the literal itself.
template <std::size_t size>
std::string bytes(const char (&literal)[size])
{
    return std::string(literal, size - 1);
}

}  // namespace testing_support
