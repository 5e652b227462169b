#include "terminal/keys/typed_ahead/line_discipline.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/usual_line_mode.h"
#include "terminal/bytes.h"

using terminal::line_discipline;
using terminal::line_editor;
using terminal::typed_lines;

namespace {

line_discipline usual_mode()
{
    return testing_support::usual_line_mode();
}


typed_lines typed(const std::string& bytes, const line_discipline& mode = usual_mode())
{
    line_editor editor(mode);
    editor.type(terminal::bytes_of(bytes));
    return editor.finish();
}

using reads = std::vector<std::string>;

TEST(line_discipline, takes_keys_as_the_line_mode_would_have)
{
    line_discipline utf8 = usual_mode();
    utf8.utf8 = true;
    struct {
        const char* why;
        std::string bytes;
        line_discipline mode;
        reads lines;
        std::string echo;
    } cases[] = {
        {"enter is a line end", "7\r", usual_mode(), {"7\n"}, "7\n"},
        {"a line end typed as ctrl_j stays one", "7\n", usual_mode(), {"7\n"}, "7\n"},
        {"each line is a read of its own", "7\rAna\r20", usual_mode(), {"7\n", "Ana\n", "20"}, "7\nAna\n20"},
        {"erase takes back a byte", "17\x7f" "2\r", usual_mode(), {"12\n"}, "17\b \b2\n"},
        {"erase stops at the line start", "1\r\x7f" "2", usual_mode(), {"1\n", "2"}, "1\n2"},
        {"erase takes back a byte of a character without utf8", "Jo\xc3\xa3\x7fo", usual_mode(), {"Jo\xc3o"},
         "Jo\xc3\xa3\b \bo"},
        {"erase takes back the whole character with utf8", "Jo\xc3\xa3\x7fo", utf8, {"Joo"}, "Jo\xc3\xa3\b \bo"},
        {"kill takes back the line", "1\r23\x15" "4", usual_mode(), {"1\n", "4"}, "1\n23\b \b\b \b4"},
        {"word erase takes the last word and leaves the space before it", "Anx Bob\x17" "An", usual_mode(),
         {"Anx An"}, "Anx Bob\b \b\b \b\b \bAn"},
        {"word erase takes the spaces after the word too", "Ana Bob  \x17" "X", usual_mode(), {"Ana X"},
         "Ana Bob  \b \b\b \b\b \b\b \b\b \bX"},
        {"word erase takes an accented word whole", "Ze Jo\xc3\xa3o\x17" "A", utf8, {"Ze A"},
         "Ze Jo\xc3\xa3o\b \b\b \b\b \b\b \bA"},
        // Without utf8 the byte after the accented letter's first is no letter.
        {"word erase stops inside an accented word without utf8", "Jo\xc3\xa3o\x17", usual_mode(),
         {"Jo\xc3\xa3"}, "Jo\xc3\xa3o\b \b"},
        {"end of file inside a line ends the read there", "An\x04" "a\r", usual_mode(), {"An", "a\n"}, "Ana\n"},
        {"end of file at the start of a line is an empty read", "7\r\x04" "8\r", usual_mode(), {"7\n", "", "8\n"},
         "7\n8\n"},
        {"literal next quotes an erase", "Ana\x16\x7f\r", usual_mode(), {"Ana\x7f\n"}, "Ana^\b^?\n"},
        {"literal next quotes a line end", "A\x16\rB\r", usual_mode(), {"A\rB\n"}, "A^\b^MB\n"},
        {"reprint shows the line again", "Ana\x12\r", usual_mode(), {"Ana\n"}, "Ana^R\nAna\n"},
        {"flow control characters are not read", "A\x13" "B\x11\r", usual_mode(), {"AB\n"}, "AB\n"},
        {"control characters echo as caret", "\x1b[A", usual_mode(), {"\x1b[A"}, "^[[A"},
        {"an erased control character takes two columns", "\x01\x7f", usual_mode(), {}, "^A\b \b\b \b"},
        {"a zero byte is no editing character", std::string("a\0", 2), usual_mode(), {std::string("a\0", 2)}, "a^@"},
    };
    for (const auto& c : cases) {
        typed_lines got = typed(c.bytes, c.mode);
        EXPECT_EQ(c.lines, got.reads) << c.why;
        EXPECT_EQ(c.echo, got.echo) << c.why;
        EXPECT_TRUE(got.signals.empty()) << c.why;
    }
}

TEST(line_discipline, signal_characters_send_their_signals_and_throw_away_what_came_before)
{
    typed_lines got = typed("1\rAn\x03" "7\r8\x1a" "9\r");
    EXPECT_EQ(reads{"9\n"}, got.reads);
    EXPECT_EQ("1\nAn^C7\n8^Z9\n", got.echo);
    EXPECT_EQ((std::vector{typed_lines::signal::interrupt, typed_lines::signal::suspend}), got.signals);

    line_discipline keep = usual_mode();
    keep.keep_on_signal = true;
    EXPECT_EQ((reads{"1\n", "An7\n"}), typed("1\rAn\x1c" "7\r", keep).reads);

    line_discipline no_signals = usual_mode();
    no_signals.signals = false;
    EXPECT_EQ(reads{"\x03\n"}, typed("\x03\r", no_signals).reads);
}

// The BSDs' and macOS's own characters, as their line mode takes them: a
// second erase (FreeBSD's VERASE2), the status character (Ctrl+T, which
// sends SIGINFO and is neither shown nor read), and the delayed suspend
// (Ctrl+Y, shown, and stopping the program when its read reaches it,
// nothing before it thrown away).
TEST(line_discipline, takes_the_bsd_characters_as_their_line_mode_does)
{
    line_discipline bsd = usual_mode();
    bsd.erase_2 = 0x08;
    bsd.status = 0x14;
    bsd.delayed_suspend = 0x19;
    typed_lines erased = typed("Anx\x08" "a\r", bsd);
    EXPECT_EQ(reads{"Ana\n"}, erased.reads);
    EXPECT_EQ("Anx\b \ba\n", erased.echo);

    typed_lines status = typed("An\x14" "a\r", bsd);
    EXPECT_EQ(reads{"Ana\n"}, status.reads);
    EXPECT_EQ("Ana\n", status.echo);
    EXPECT_EQ(std::vector{typed_lines::signal::status}, status.signals);

    typed_lines suspended = typed("7\rAn\x19" "a\r", bsd);
    EXPECT_EQ((reads{"7\n", "Ana\n"}), suspended.reads);
    EXPECT_EQ("7\nAn^Ya\n", suspended.echo);
    EXPECT_EQ(std::vector{typed_lines::signal::suspend}, suspended.signals);

    // Without the extensions (IEXTEN) or the signals, they are characters.
    line_discipline plain = bsd;
    plain.extensions = false;
    EXPECT_EQ(reads{"a\x14\x19\n"}, typed("a\x14\x19\r", plain).reads);
    EXPECT_TRUE(typed("a\x14\x19\r", plain).signals.empty());
}

TEST(line_discipline, follows_the_terminal_mode)
{
    line_discipline mode = usual_mode();
    mode.echo = false;
    EXPECT_EQ("", typed("7\r", mode).echo);
    EXPECT_EQ(reads{"7\n"}, typed("7\r", mode).reads);
    mode.echo_newline = true;
    EXPECT_EQ("\n", typed("7\r", mode).echo);

    mode = usual_mode();
    mode.echo_erase = false;  // the erase is shown as itself
    EXPECT_EQ("12^?", typed("12\x7f", mode).echo);

    mode = usual_mode();
    mode.echo_kill_erase = false;  // the kill is shown, then a new line
    EXPECT_EQ("12^U\n3", typed("12\x15" "3", mode).echo);
    EXPECT_EQ(reads{"3"}, typed("12\x15" "3", mode).reads);
    mode.echo_kill = false;
    EXPECT_EQ("12^U3", typed("12\x15" "3", mode).echo);

    mode = usual_mode();
    mode.cr_to_nl = false;
    mode.ignore_cr = true;
    EXPECT_EQ(reads{"7"}, typed("7\r", mode).reads);

    mode = usual_mode();
    mode.nl_to_cr = true;
    EXPECT_EQ(reads{"7\r"}, typed("7\n", mode).reads);

    mode = usual_mode();
    mode.strip = true;
    EXPECT_EQ(reads{"C"}, typed("\xc3", mode).reads);

    mode = usual_mode();
    mode.extensions = false;  // no word erase, literal next or reprint
    EXPECT_EQ(reads{"a\x17\x16\x12"}, typed("a\x17\x16\x12", mode).reads);

    mode = usual_mode();
    mode.editing = false;  // no line editing: the editing characters are bytes like any other
    EXPECT_EQ(reads{"1\x7f\x04\n"}, typed("1\x7f\x04\r", mode).reads);
}

// Keys the line mode took before the wait come with their lines ended and
// its end-of-file character kept as a zero byte, and are shown again where
// they are read; typed ones go on editing the line they leave unfinished.
TEST(line_discipline, goes_on_from_what_the_line_mode_took)
{
    line_editor editor(usual_mode());
    for (unsigned char byte : std::string("7\nAn\0\0Jo", 8))
        editor.taken(byte);
    editor.type(terminal::bytes_of("x\x7f\x7fo\r"));
    typed_lines got = editor.finish();
    EXPECT_EQ((reads{"7\n", "An", "", "Jo\n"}), got.reads);
    EXPECT_EQ("7\nAnJox\b \b\b \bo\n", got.echo);
}

// What the echo shows of the characters typed: controls of either width in
// a visible form, as the terminal reads them (a UTF-8 one, or one that
// reads a character a byte), text as itself; a character of several bytes
// once it is whole, however it is cut; and an erase takes back the columns
// it showed, a tab back to where it began, counted from where the line
// began on the screen.
TEST(line_discipline, shows_what_a_terminal_can_show_without_acting_on_it)
{
    const line_discipline utf8 = testing_support::usual_line_mode(true);
    struct {
        const char* why;
        line_discipline mode;
        int column;  // where the line begins
        std::vector<std::string> pieces;
        std::string echo;
    } cases[] = {
        {"an accented capital is a letter at a utf8 terminal", utf8, 0, {"\xc3\x9b"}, "\xc3\x9b"},
        {"a character cut between two pieces is shown once whole", utf8, 0, {"\xc3", "\x9b"}, "\xc3\x9b"},
        {"the second byte of an accented capital is a control at an 8-bit terminal", usual_mode(), 0,
         {"\xc3\x9b"}, "\xc3M-^["},
        {"a c1 control in utf8", utf8, 0, {"A\xc2\x9b" "2J"}, "AM-^[2J"},
        {"a byte 0x80 to 0x9f of no character at a utf8 terminal", utf8, 0, {"A\x9d" "0;x"}, "AM-^]0;x"},
        {"an erased c1 control takes four columns", utf8, 0, {"\xc2\x9b\x7f"}, "M-^[\b \b\b \b\b \b\b \b"},
        {"a character still being typed takes nothing back", utf8, 0, {"a\xc3", "\x7f"}, "a"},
        {"an erased tab goes back to where it began", usual_mode(), 0, {"Ab\t\x7f" "c"}, "Ab\t\b\b\b\b\b\bc"},
        {"a tab is placed from the column the line began at", usual_mode(), 16, {"Ab\t\x7f" "c"},
         "Ab\t\b\b\b\b\b\bc"},
        {"a tab after a prompt of odd length", usual_mode(), 13, {"\t\x7f" "c"}, "\t\b\b\bc"},
        {"a tab after a caret form", usual_mode(), 0, {"\x16\x01\t\x7f"}, "^\b^A\t\b\b\b\b\b\b"},
    };
    for (const auto& c : cases) {
        line_editor editor(c.mode);
        editor.begin_at(c.column);
        std::string echo;
        for (const std::string& piece : c.pieces) {
            editor.type(terminal::bytes_of(piece));
            echo += editor.take().echo;
        }
        EXPECT_EQ(c.echo, echo) << c.why;
    }
}

// Taken a piece at a time, the keys give what they give at once, and the
// line being typed waits for its end.
TEST(line_discipline, gives_the_same_taken_a_piece_at_a_time)
{
    const std::string keys = "7\rAn\x7fna\rJo\x17Ze\x03" "12";
    typed_lines whole = typed(keys);
    line_editor editor(usual_mode());
    typed_lines pieces;
    for (char key : keys) {
        editor.type(terminal::bytes_of(std::string(1, key)));
        typed_lines got = editor.take();
        pieces.reads.insert(pieces.reads.end(), got.reads.begin(), got.reads.end());
        pieces.echo += got.echo;
        pieces.signals.insert(pieces.signals.end(), got.signals.begin(), got.signals.end());
    }
    EXPECT_TRUE(editor.holds_a_line());
    EXPECT_EQ(reads{"12"}, editor.finish().reads);
    EXPECT_EQ((reads{"7\n", "Ana\n"}), pieces.reads) << "a read ended is a read taken";
    EXPECT_EQ(whole.echo, pieces.echo);
    EXPECT_EQ(whole.signals, pieces.signals);
    EXPECT_EQ(reads{"12"}, whole.reads) << "at once, the signal took what came before it";
}

}  // namespace
