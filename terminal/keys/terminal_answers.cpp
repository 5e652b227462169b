/*
 * Recognises a terminal's answer at the front of a run of bytes. parse_answer limits how far to
 * look, and parse_any_length tells the forms apart by the bytes after ESC, passing a version
 * string to parse_version and reading the numbers of the others itself. A whole answer carries its
 * length in bytes; an unfinished one and one that is no answer carry 0, and differ only in kind.
 */
#include "terminal/keys/terminal_answers.h"

#include <algorithm>
#include <cstring>

namespace terminal {

namespace {

constexpr unsigned char escape_byte = 0x1b;

terminal_answer answer(decltype(terminal_answer::kind) kind, std::size_t length = 0, int value = 0)
{
    return {kind, length, value, 0, false};
}

// Reads digits up to the first other byte, 0 when there are none. From 100000 on further digits
// are skipped, so the value stays within six digits and cannot overflow: "1234567" gives 123456.
int first_number(std::span<const unsigned char> text)
{
    int value = 0;
    for (unsigned char byte : text) {
        if (byte < '0' || byte > '9')
            break;
        if (value < 100000)
            value = value * 10 + (byte - '0');
    }
    return value;
}

// A missing second number and an empty one both give 0: "4;2" gives 2, "4" and "4;" give 0.
int second_number(std::span<const unsigned char> text)
{
    std::size_t semicolon = 0;
    while (semicolon < text.size() && text[semicolon] != ';')
        semicolon++;
    return semicolon < text.size() ? first_number(text.subspan(semicolon + 1)) : 0;
}

// A device control string runs to its string terminator, ESC backslash.
std::size_t string_end(std::span<const unsigned char> bytes)
{
    // The search begins after the four bytes ESC P > |. The length returned includes the
    // terminator, so it is at least 6, and 0 is free to mean that no terminator has come yet.
    for (std::size_t end = 4; end + 1 < bytes.size(); end++)
        if (bytes[end] == escape_byte && bytes[end + 1] == '\\')
            return end + 2;
    return 0;
}

terminal_answer parse_version(std::span<const unsigned char> bytes)
{
    // DCS > | text ST
    std::size_t length = string_end(bytes);
    if (length == 0)
        return answer(terminal_answer::need_more);
    terminal_answer got = answer(terminal_answer::version, length);
    const char xterm[] = "XTerm(";
    // Of the length, 6 bytes are the introducer and the terminator. The text left must hold the 7
    // bytes of the prefix before they are compared, or the comparison would run into the
    // terminator.
    got.xterm_version = length - 6 >= sizeof xterm - 1 && std::memcmp(&bytes[4], xterm, sizeof xterm - 1) == 0;
    return got;
}

// The answer the bytes begin with, however long.
terminal_answer parse_any_length(std::span<const unsigned char> bytes)
{
    if (bytes.empty() || bytes[0] != escape_byte)
        return answer(terminal_answer::not_an_answer);
    // ESC alone, ESC [ and ESC P may still grow into an answer; ESC with another byte cannot.
    if (bytes.size() < 3)
        return answer(bytes.size() == 1 || bytes[1] == '[' || bytes[1] == 'P' ? terminal_answer::need_more
                                                                                : terminal_answer::not_an_answer);
    if (bytes[1] == 'P') {
        if (bytes[2] != '>')
            return answer(terminal_answer::not_an_answer);
        if (bytes.size() == 3)
            return answer(terminal_answer::need_more);
        return bytes[3] == '|' ? parse_version(bytes) : answer(terminal_answer::not_an_answer);
    }
    if (bytes[1] != '[' || (bytes[2] != '?' && bytes[2] != '>'))
        return answer(terminal_answer::not_an_answer);

    std::size_t end = 3;
    while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';'))
        end++;
    if (end == bytes.size())
        return answer(terminal_answer::need_more);
    auto parameters = bytes.subspan(3, end - 3);
    unsigned char final = bytes[end];
    bool query = bytes[2] == '?';
    if (query && final == 'u')
        return answer(terminal_answer::kitty_flags, end + 1, first_number(parameters));
    // This form ends in two bytes, $ and y, so the $ alone is unfinished. ESC [ ? 12;2$y has its $
    // at index 7: length 9, value 12, state 2.
    if (query && final == '$') {
        if (end + 1 == bytes.size())
            return answer(terminal_answer::need_more);
        if (bytes[end + 1] != 'y')
            return answer(terminal_answer::not_an_answer);
        terminal_answer got = answer(terminal_answer::mode_report, end + 2, first_number(parameters));
        got.state = second_number(parameters);
        return got;
    }
    if (query && final == 'c')
        return answer(terminal_answer::primary_attributes, end + 1);
    if (!query && final == 'c')
        return answer(terminal_answer::secondary_attributes, end + 1, first_number(parameters));
    // The first number must be 4, and the second is the value: ESC [ > 4;2m gives 2, ESC [ > 4m
    // gives 0.
    if (!query && final == 'm' && first_number(parameters) == 4)
        return answer(terminal_answer::modify_other_keys, end + 1, second_number(parameters));
    return answer(terminal_answer::not_an_answer);
}

}  // namespace

bool is_whole_answer(const terminal_answer& a)
{
    return a.kind != terminal_answer::not_an_answer && a.kind != terminal_answer::need_more;
}

// Looks at three bytes only, so it can be true where parse_answer finds no answer in the end.
// Fewer than three give false, even where parse_answer would ask for more.
bool begins_answer(std::span<const unsigned char> bytes)
{
    if (bytes.size() < 3 || bytes[0] != escape_byte)
        return false;
    if (bytes[1] == '[')
        return bytes[2] == '?' || bytes[2] == '>';
    return bytes[1] == 'P' && bytes[2] == '>';
}

// Only the first `longest_answer` bytes are looked at: what has not ended
// within them is no answer.
terminal_answer parse_answer(std::span<const unsigned char> bytes)
{
    terminal_answer got = parse_any_length(bytes.first(std::min(bytes.size(), longest_answer)));
    // More bytes could not settle it, since none past the limit is looked at: a caller told to
    // wait would wait in vain.
    if (got.kind == terminal_answer::need_more && bytes.size() >= longest_answer)
        return answer(terminal_answer::not_an_answer);
    return got;
}

}  // namespace terminal
