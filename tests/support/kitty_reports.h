#pragma once

#include <string>
#include <vector>

namespace testing_support {

// What kitty 0.26.5 sends, with the key reports the key wait switches on
// (CSI > 13 u), for the key that types a character of the US layout, or
// one of Latin-1's letters: CSI code u for the key alone; with Shift, the
// Shift key's own press and then the key with its shifted character beside
// it; a control character as Ctrl's press and Ctrl with its letter; Enter,
// Tab, Backspace and Escape as their codes.
inline std::string csi_u(unsigned code, const std::string& rest = "")
{
    return "\x1b[" + std::to_string(code) + rest + "u";
}

inline constexpr unsigned left_shift = 57441, left_control = 57442, caps_lock = 57358;

inline std::string kitty_report_of(char32_t c)
{
    static const char shifted[] = "~!@#$%^&*()_+{}|:\"<>?";
    static const char unshifted[] = "`1234567890-=[]\\;',./";
    if (c >= 'A' && c <= 'Z')
        return csi_u(left_shift) + csi_u(c - 'A' + 'a', ":" + std::to_string(c) + ";2");
    for (int k = 0; shifted[k]; k++)
        if (c == static_cast<unsigned char>(shifted[k]))
            return csi_u(left_shift) +
                   csi_u(static_cast<unsigned char>(unshifted[k]), ":" + std::to_string(c) + ";2");
    // Capitals of Latin-1.
    if (c >= 0xc0 && c <= 0xde && c != 0xd7)
        return csi_u(left_shift) + csi_u(c + 0x20, ":" + std::to_string(c) + ";2");
    if (c == '\r' || c == '\t' || c == 0x7f || c == 0x1b)
        return csi_u(c);
    if (c < 0x20)
        return csi_u(left_control) + csi_u(c == 0 ? ' ' : c + 'a' - 1, ";5");
    return csi_u(c);
}

// The characters of a text in UTF-8 (of Latin-1 alone, as the tests' are).
inline std::vector<char32_t> characters_of(const std::string& text)
{
    std::vector<char32_t> got;
    for (std::size_t at = 0; at < text.size(); at++) {
        auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80 || at + 1 == text.size())
            got.push_back(byte);
        else
            got.push_back(static_cast<char32_t>(((byte & 0x1f) << 6) | (static_cast<unsigned char>(text[++at]) & 0x3f)));
    }
    return got;
}

// The keys that type a text, one after the other.
inline std::string kitty_reports_of(const std::string& text)
{
    std::string reports;
    for (char32_t c : characters_of(text))
        reports += kitty_report_of(c);
    return reports;
}

}  // namespace testing_support
