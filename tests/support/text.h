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

// The text without the control sequences a program sends its terminal (CSI
// sequences such as the key report switches, and the cursor's save and
// restore, ESC 7 and ESC 8): what a reader of the screen sees of it.
inline std::string without_sequences(const std::string& text)
{
    std::string seen;
    for (std::size_t at = 0; at < text.size();) {
        if (text.compare(at, 2, "\x1b" "7") == 0 || text.compare(at, 2, "\x1b" "8") == 0) {
            at += 2;
            continue;
        }
        if (text.compare(at, 2, "\x1b[") != 0) {
            seen += text[at++];
            continue;
        }
        at += 2;
        while (at < text.size() && text[at] >= 0x20 && text[at] <= 0x3f)
            at++;
        at++;  // the final byte
    }
    return seen;
}

// The text as a terminal in its usual line mode shows it: every line end
// written reaches the screen as a carriage return and a line feed.
inline std::string on_a_terminal(const std::string& written)
{
    std::string shown;
    for (char c : written) {
        if (c == '\n')
            shown += '\r';
        shown += c;
    }
    return shown;
}

}  // namespace testing_support
