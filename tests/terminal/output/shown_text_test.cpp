/*
 * Checks how text is made harmless to show: control characters come out as caret or M-^ forms, and
 * letters pass through unchanged. The same bytes can be either, depending on the charset, so each
 * case names its own. The column counts are tested against the same forms, since an erase must
 * remove as many columns as the form took.
 */
#include "terminal/output/shown_text.h"

#include <string>

#include <gtest/gtest.h>

#include "terminal/bytes.h"

using terminal::charset;

namespace {

std::string shown(const std::string& text, const charset& set)
{
    std::string got;
    terminal::append_shown(got, text, set);
    return got;
}

// Code page 1252 leaves 0x81, 0x8D, 0x8F, 0x90 and 0x9D unmapped, and the
// console turns them into the C1 controls of the same numbers; 850 makes
// every byte from 0x80 to 0x9F a letter.
constexpr charset code_page_1252{false, 1u << 0x01 | 1u << 0x0d | 1u << 0x0f | 1u << 0x10 | 1u << 0x1d};
// In the mask, bit n stands for byte 0x80 + n, so 1u << 0x1d above marks 0x9D; zero marks no byte
// as a control.
constexpr charset code_page_850{false, 0};

TEST(shown_text, shows_every_control_visibly_and_text_as_itself)
{
    // The letter after a caret is the control's number plus 0x40: 0x1b gives ^[, and 0x9b, which
    // is 0x80 above it, gives M-^[. 0x7f is the exception, shown as ^?.
    struct {
        const char* why;
        // A literal is split after a hex escape when a hex digit follows, as in "\x9d" "2;T",
        // because the escape would otherwise take in the 2.
        std::string text;
        // The bytes c3 9b show the difference: one letter in UTF-8, but at an 8-bit terminal c3
        // stays and 9b becomes M-^[.
        charset set;
        std::string shown;
    } cases[] = {
        {"7-bit controls as a caret", "\x1b[2J\rA\x7f", terminal::utf8_charset, "^[[2J^MA^?"},
        {"a tab is text", "Dora\tLima", terminal::eight_bit_charset, "Dora\tLima"},
        {"a c1 control written in utf8", "A\xc2\x9b?1049h", terminal::utf8_charset, "AM-^[?1049h"},
        {"a title between c1 controls", "\xc2\x9d" "2;T\xc2\x9c", terminal::utf8_charset, "M-^]2;TM-^\\"},
        {"a byte 0x80 to 0x9f of no character at a utf8 terminal", "\x9b" "6n\x80", terminal::utf8_charset,
         "M-^[6nM-^@"},
        {"accented letters, capitals among them, at a utf8 terminal", "\xc3\x9b\xc3\x89\xc3\xa7\xc3\x80",
         terminal::utf8_charset, "\xc3\x9b\xc3\x89\xc3\xa7\xc3\x80"},
        {"characters of three and four bytes", "\xe2\x82\xac\xf0\x9f\x98\x80", terminal::utf8_charset,
         "\xe2\x82\xac\xf0\x9f\x98\x80"},
        {"an overlong form is no character", "\xc1\x9b", terminal::utf8_charset, "\xc1M-^["},
        {"a character broken off leaves its bytes", "\xe0\x9b\x80", terminal::utf8_charset, "\xe0M-^[M-^@"},
        {"a character cut short at the end", "Jo\xc3", terminal::utf8_charset, "Jo\xc3"},
        {"the second byte of an accented capital at an 8-bit terminal", "\xc3\x9b", terminal::eight_bit_charset,
         "\xc3M-^["},
        {"a c1 control in utf8 at an 8-bit terminal", "\xc2\x9b" "c", terminal::eight_bit_charset, "\xc2M-^[c"},
        {"lower-case accented letters at an 8-bit terminal", "\xc3\xa9\xc3\xa3", terminal::eight_bit_charset,
         "\xc3\xa9\xc3\xa3"},
        {"a code page's unmapped bytes", "\x80\x81\x9d\x9e", code_page_1252, "\x80M-^AM-^]\x9e"},
        {"a code page whose bytes are letters", "\x82\x90\x9b", code_page_850, "\x82\x90\x9b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, shown(c.text, c.set)) << c.why;
}

// The columns each shown form takes, for an erase to take them back.
TEST(shown_text, knows_the_columns_each_form_takes)
{
    auto columns = [](const std::string& character, const charset& set) {
        return terminal::shown_columns(terminal::bytes_of(character), set);
    };
    EXPECT_EQ(1, columns("a", terminal::utf8_charset));
    EXPECT_EQ(1, columns("\xc3\x9b", terminal::utf8_charset));
    EXPECT_EQ(2, columns("\x1b", terminal::utf8_charset));
    // Two bytes but one control, so the width is that of M-^[ and not a sum over the bytes.
    EXPECT_EQ(4, columns("\xc2\x9b", terminal::utf8_charset));
    EXPECT_EQ(4, columns("\x9b", terminal::eight_bit_charset));
    EXPECT_EQ(1, columns("\x9b", code_page_850));
}

}  // namespace
