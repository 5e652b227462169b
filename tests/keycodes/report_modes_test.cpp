// keycodes on a pseudo-terminal whose other end plays the terminal: the
// tests answer the wait's queries by hand, as kitty, as xterm, or not at all.
#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "support/programs.h"
#include "support/pty_session.h"
#include "support/text.h"

using testing_support::keycodes_program;
using testing_support::pty_session;
using testing_support::same_mode;
using testing_support::silent_terminal;

namespace {

// The four requests go out as one string, in this order: kitty's keyboard flags, the terminal's
// name and version, its secondary attributes and its primary attributes. In both scripted
// conversations the reply to the primary attributes comes last and closes the batch of answers.
const char queries[] = "\x1b[?u\x1b[>0q\x1b[>c\x1b[c";
// Nothing here answers the name and version request, so kitty has to be recognised from the other
// replies.
const char kitty_answers[] = "\x1b[?0u\x1b[>1;4000;21c\x1b[?62;c";
// Pushes flags 13 = 8 + 4 + 1 of the kitty protocol: keys are told apart, alternate codes are
// reported, and every key arrives as an escape sequence.
const char kitty_on[] = "\x1b[>13u";
// Pops one entry, so each push needs exactly one pop to leave the terminal's stack as it was.
const char kitty_off[] = "\x1b[<u";

// Ctrl+C twice ends keycodes; each press waits for the key wait, since
// between two waits the terminal is back in its own mode.
void press_ctrl_c_twice(pty_session& tty, const char* ctrl_c)
{
    for (int k = 0; k < 2; k++) {
        // A failed ASSERT returns only from this helper. Callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE so that the test stops too.
        ASSERT_TRUE(tty.wait_for_key_mode(true));
        tty.type(ctrl_c);
        ASSERT_TRUE(tty.wait_for_line("3"));
    }
}

// Answers the queries as kitty does and waits for the first key wait with
// the flags pushed.
void answer_as_kitty_and_reach_the_wait(pty_session& tty)
{
    // The answers may be typed only once the whole query string has been written; the flags are
    // pushed after that, on the way into the key wait.
    ASSERT_TRUE(tty.wait_for(queries));
    tty.type(kitty_answers);
    ASSERT_TRUE(tty.wait_for(kitty_on));
    ASSERT_TRUE(tty.wait_for_key_mode(true));
}

TEST(report_modes, kitty_gets_its_flags_pushed_for_each_wait_and_popped_after)
{
    pty_session tty(keycodes_program(), silent_terminal);
    ASSERT_TRUE(tty.wait_for(queries));
    tty.type(kitty_answers);
    ASSERT_TRUE(tty.wait_for("Modo do teclado: protocolo de teclado kitty"));
    ASSERT_TRUE(tty.wait_for(kitty_on));
    // 97 is the letter a and 5 is 1 plus 4 for Ctrl. The program has to turn that into the control
    // code, 97 & 31 = 1, which is the line expected below.
    tty.type("\x1b[97;5u");  // Ctrl+A
    ASSERT_TRUE(tty.wait_for(kitty_off));
    ASSERT_TRUE(tty.wait_for_line("1"));
    ASSERT_TRUE(tty.wait_for(kitty_on));
    tty.type("\x1b[27u");  // Escape, a whole sequence of its own here
    ASSERT_TRUE(tty.wait_for_line("27"));
    // Ctrl+C comes as 99;5u in this mode, not as the byte 3, yet it must be shown as 3 and count
    // towards ending.
    ASSERT_NO_FATAL_FAILURE(press_ctrl_c_twice(tty, "\x1b[99;5u"));
    EXPECT_EQ(0, tty.wait_exit());
    // Four waits (Ctrl+A, Escape, Ctrl+C twice), each pushing the flags once
    // and popping them once.
    EXPECT_EQ(4u, testing_support::occurrences(tty.screen(), kitty_on));
    EXPECT_EQ(4u, testing_support::occurrences(tty.screen(), kitty_off));
    EXPECT_TRUE(same_mode(tty.initial_mode(), tty.mode()));
    // Looks for a second copy from one past the first. The first is known to be there from the
    // ASSERT above; otherwise npos + 1 would wrap to 0.
    EXPECT_EQ(std::string::npos, tty.screen().find(queries, tty.screen().find(queries) + 1)) << "asked twice";
}

TEST(report_modes, xterm_gets_modified_keys_and_its_settings_back_as_they_were)
{
    pty_session tty(keycodes_program(), silent_terminal);
    ASSERT_TRUE(tty.wait_for(queries));
    // Version, secondary and primary attributes, but no reply to the kitty request, as xterm gives
    // none.
    tty.type("\x1bP>|XTerm(379)\x1b\\\x1b[>41;379;0c\x1b[?64;1;2c");
    // Having recognised xterm, the program asks for the present settings before changing them: the
    // level of modified keys, then modes 1036 and 66. A primary attributes request closes this
    // round as well.
    ASSERT_TRUE(tty.wait_for("\x1b[?4m\x1b[?1036$p\x1b[?66$p\x1b[c"));
    // Level 1, mode 1036 set (1) and mode 66 reset (2). These replies decide what the program must
    // put back after each wait.
    tty.type("\x1b[>4;1m\x1b[?1036;1$y\x1b[?66;2$y\x1b[?64;1;2c");
    ASSERT_TRUE(tty.wait_for("Modo do teclado: teclas modificadas do xterm"));
    // For the wait, the level goes to 2 and both modes are set.
    ASSERT_TRUE(tty.wait_for("\x1b[>4;2m\x1b[?1036h\x1b[?66h"));
    tty.type("\x1b[27;5;13~");  // Ctrl+Enter
    // Each setting returns to its reported value: level 1, 1036 set again because it was set, 66
    // reset because it was reset. Restoring fixed defaults would fail here.
    ASSERT_TRUE(tty.wait_for("\x1b[>4;1m\x1b[?1036h\x1b[?66l"));
    ASSERT_TRUE(tty.wait_for_line("10"));
    ASSERT_NO_FATAL_FAILURE(press_ctrl_c_twice(tty, "\x1b[27;5;99~"));
    EXPECT_EQ(0, tty.wait_exit());
    EXPECT_TRUE(same_mode(tty.initial_mode(), tty.mode()));
}

TEST(report_modes, a_silent_terminal_gets_plain_decoding_and_no_mode_changes)
{
    pty_session tty(keycodes_program(), silent_terminal);
    ASSERT_TRUE(tty.wait_for(queries));
    // Nothing has been typed in reply, so the program must stop waiting for answers by itself and
    // settle on plain decoding.
    ASSERT_TRUE(tty.wait_for("Modo do teclado: simples"));
    ASSERT_TRUE(tty.wait_for_key_mode(true));
    tty.type("\x1b[A");
    ASSERT_TRUE(tty.wait_for_line("0 72"));
    ASSERT_NO_FATAL_FAILURE(press_ctrl_c_twice(tty, "\x03"));
    EXPECT_EQ(0, tty.wait_exit());
    EXPECT_EQ(std::string::npos, tty.screen().find(kitty_on));
    // The prefix stops before the level, so a change to any level of modified keys would be found.
    EXPECT_EQ(std::string::npos, tty.screen().find("\x1b[>4;"));
}

TEST(report_modes, keys_typed_before_the_answers_are_kept)
{
    pty_session tty(keycodes_program(), silent_terminal);
    ASSERT_TRUE(tty.wait_for(queries));
    // One write puts the a ahead of the answers, so the program reads it while still looking for
    // replies. It must keep the key for the first wait and still recognise kitty.
    tty.type(std::string("a") + kitty_answers);
    ASSERT_TRUE(tty.wait_for_line("97"));
    ASSERT_TRUE(tty.wait_for(kitty_on));
    ASSERT_NO_FATAL_FAILURE(press_ctrl_c_twice(tty, "\x1b[99;5u"));
    EXPECT_EQ(0, tty.wait_exit());
}

TEST(report_modes, an_escape_typed_just_before_the_answers_is_the_escape_key)
{
    pty_session tty(keycodes_program(), silent_terminal);
    ASSERT_TRUE(tty.wait_for(queries));
    // The input starts with two escape bytes in a row. The first has to be split off as a key,
    // shown as 27, and the second must still open the flags reply.
    tty.type(std::string("\x1b") + kitty_answers);
    ASSERT_TRUE(tty.wait_for("Modo do teclado: protocolo de teclado kitty")) << tty.screen();
    ASSERT_TRUE(tty.wait_for_line("27")) << tty.screen();
    ASSERT_NO_FATAL_FAILURE(press_ctrl_c_twice(tty, "\x1b[99;5u"));
    EXPECT_EQ(0, tty.wait_exit());
}

TEST(report_modes, answers_arriving_late_are_no_keys)
{
    pty_session tty(keycodes_program(), silent_terminal);
    ASSERT_TRUE(tty.wait_for(queries));
    ASSERT_TRUE(tty.wait_for("Modo do teclado: simples"));
    ASSERT_TRUE(tty.wait_for_key_mode(true));
    // Plain decoding has already been chosen, so these replies now reach the key wait, which has
    // to swallow them whole.
    tty.type(std::string(kitty_answers) + "\x1bP>|XTerm(379)\x1b\\");
    // xterm's whole primary attributes, longer than any key, and its mode
    // reports, whose last byte alone would be a letter.
    tty.type("\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c\x1b[?1036;2$y\x1b[>4;1m");
    tty.type("b");
    // The text is matched in one piece: 98, the b, must follow the opening line directly, so a
    // single code shown for a late reply fails the test.
    ASSERT_TRUE(tty.wait_for("Ctrl+C duas vezes seguidas termina.\r\n98\r\n")) << tty.screen();
    ASSERT_NO_FATAL_FAILURE(press_ctrl_c_twice(tty, "\x03"));
    EXPECT_EQ(0, tty.wait_exit());
}

TEST(report_modes, a_signal_in_the_wait_pops_the_flags_too)
{
    pty_session tty(keycodes_program(), silent_terminal);
    ASSERT_NO_FATAL_FAILURE(answer_as_kitty_and_reach_the_wait(tty));
    tty.signal(SIGTERM);
    // SIGTERM is 15, so the expected status is 143.
    EXPECT_EQ(128 + SIGTERM, tty.wait_exit());
    EXPECT_TRUE(tty.wait_for(kitty_off));
    EXPECT_TRUE(same_mode(tty.initial_mode(), tty.mode()));
}

TEST(report_modes, a_stop_pops_the_flags_and_continuing_pushes_them_again)
{
    pty_session tty(keycodes_program(), silent_terminal);
    ASSERT_NO_FATAL_FAILURE(answer_as_kitty_and_reach_the_wait(tty));
    tty.signal(SIGTSTP);
    // The stop must have happened before the program is continued below, or there would be nothing
    // to resume.
    ASSERT_TRUE(tty.wait_stopped());
    // The flags come off before the stop, since whatever uses the terminal meanwhile expects
    // ordinary keys.
    EXPECT_TRUE(tty.wait_for(kitty_off));
    tty.foreground();
    EXPECT_TRUE(tty.wait_for(kitty_on));
    ASSERT_NO_FATAL_FAILURE(press_ctrl_c_twice(tty, "\x1b[99;5u"));
    EXPECT_EQ(0, tty.wait_exit());
}

}  // namespace
