// Names read from a script that hold control characters: into a pipe the
// statement keeps them byte for byte, at a terminal it shows them without
// letting them act on it, whether it reads UTF-8 (its line mode says so)
// or a character a byte, where every byte 0x80 to 0x9F is a control.
// Accented letters are letters in a pipe and at a UTF-8 terminal.
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/pay_statement.h"
#include "support/programs.h"
#include "support/pty_session.h"
#include "support/run.h"
#include "support/scratch_directory.h"
#include "support/text.h"

using testing_support::occurrences;
using testing_support::payroll_program;

namespace {

namespace labels = testing_support::statement_labels;

struct name_case {
    const char* why;
    std::string name;         // as the script holds it
    std::string shown_utf8;   // as a UTF-8 terminal shows it
    std::string shown_8_bit;  // as one that reads a character a byte shows it
};

const name_case names[] = {
    {"a title sequence ending in BEL", "\x1b]0;pwned\x07" "Ana", "^[]0;pwned^GAna", "^[]0;pwned^GAna"},
    {"a screen clear", "\x1b[2JAna", "^[[2JAna", "^[[2JAna"},
    {"a carriage return", "Bia\rXXX", "Bia^MXXX", "Bia^MXXX"},
    {"a delete", "Cid\x7f", "Cid^?", "Cid^?"},
    {"a tab, which is text", "Dora\tLima", "Dora\tLima", "Dora\tLima"},
    {"accented letters", "Jo\xc3\xa3o Ara\xc3\xbajo", "Jo\xc3\xa3o Ara\xc3\xbajo", "Jo\xc3\xa3o Ara\xc3\xbajo"},
    {"accented capitals", "\xc3\x89rica \xc3\x9brsula", "\xc3\x89rica \xc3\x9brsula", "\xc3M-^Irica \xc3M-^[rsula"},
    {"the alternate screen, by a c1 control in utf8", "A\xc2\x9b?1049h", "AM-^[?1049h", "A\xc2M-^[?1049h"},
    {"a cursor report asked for by a c1 control", "E\xc2\x9b" "6n", "EM-^[6n", "E\xc2M-^[6n"},
    {"a title by c1 controls", "\xc2\x9d" "2;T\xc2\x9c", "M-^]2;TM-^\\", "\xc2M-^]2;T\xc2M-^\\"},
    {"8-bit controls alone", "\x9b" "62;0\"p\x9b" "c", "M-^[62;0\"pM-^[c", "M-^[62;0\"pM-^[c"},
};

std::string script_of(const name_case& c)
{
    return "1\n" + c.name + "\n2000 0 0 0 0 0\n-1\n";
}

TEST(statement_names, go_byte_for_byte_into_a_pipe)
{
    for (const name_case& c : names) {
        testing_support::outcome got = testing_support::run(payroll_program(), script_of(c));
        EXPECT_EQ(0, got.status) << c.why;
        EXPECT_EQ(1u, occurrences(got.out, "\n" + labels::name + c.name + "\n" + labels::earnings)) << c.why;
    }
}

// The script on standard input and the statements on the terminal, as with
// payroll < employees.txt typed at a shell.
TEST(statement_names, are_shown_at_a_terminal_without_acting_on_it)
{
    testing_support::scratch_directory folder("names");
    for (bool utf8 : {true, false}) {
        for (const name_case& c : names) {
            SCOPED_TRACE(utf8 ? "at a utf8 terminal" : "at an 8-bit terminal");
            const std::string& shown = utf8 ? c.shown_utf8 : c.shown_8_bit;
            std::ofstream(folder / "script") << script_of(c);
            std::string command = folder / "run";
            std::ofstream(command) << "#!/bin/sh\nexec '" << payroll_program() << "' < '" << folder / "script" << "'\n";
            ASSERT_EQ(0, ::chmod(command.c_str(), 0700));

            testing_support::job_options job;
            job.utf8 = utf8;
            testing_support::pty_session tty(command, testing_support::plain_terminal, job);
            ASSERT_TRUE(tty.wait_for(labels::net + "1580\r\n")) << c.why;
            ASSERT_TRUE(tty.wait_for_key_mode(true)) << c.why;
            tty.type("\r");
            EXPECT_EQ(0, tty.wait_exit()) << c.why;
            std::string screen = tty.screen();
            EXPECT_EQ(1u, occurrences(screen, labels::name + shown + "\r\n" + labels::earnings)) << c.why;
            if (c.name != shown) {
                EXPECT_EQ(0u, occurrences(screen, c.name)) << c.why;
            }
        }
    }
}

}  // namespace
