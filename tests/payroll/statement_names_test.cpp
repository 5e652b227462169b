// Names read from a script that hold control characters: into a pipe the
// statement keeps them byte for byte, at a terminal it shows them without
// letting them act on it. Accented letters are letters in both.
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
    std::string name;   // as the script holds it
    std::string shown;  // as a terminal shows it
};

const name_case names[] = {
    {"a title sequence ending in BEL", "\x1b]0;pwned\x07" "Ana", "^[]0;pwned^GAna"},
    {"a screen clear", "\x1b[2JAna", "^[[2JAna"},
    {"a carriage return", "Bia\rXXX", "Bia^MXXX"},
    {"a delete", "Cid\x7f", "Cid^?"},
    {"a tab, which is text", "Dora\tLima", "Dora\tLima"},
    {"accented letters", "Jo\xc3\xa3o Ara\xc3\xbajo", "Jo\xc3\xa3o Ara\xc3\xbajo"},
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
    for (const name_case& c : names) {
        std::ofstream(folder / "script") << script_of(c);
        std::string command = folder / "run";
        std::ofstream(command) << "#!/bin/sh\nexec '" << payroll_program() << "' < '" << folder / "script" << "'\n";
        ASSERT_EQ(0, ::chmod(command.c_str(), 0700));

        testing_support::pty_session tty(command);
        ASSERT_TRUE(tty.wait_for(labels::net + "1580\r\n")) << c.why;
        ASSERT_TRUE(tty.wait_for_key_mode(true)) << c.why;
        tty.type("\r");
        EXPECT_EQ(0, tty.wait_exit()) << c.why;
        std::string screen = tty.screen();
        EXPECT_EQ(1u, occurrences(screen, labels::name + c.shown + "\r\n" + labels::earnings)) << c.why;
        if (c.name != c.shown) {
            EXPECT_EQ(0u, occurrences(screen, c.name)) << c.why;
        }
    }
}

}  // namespace
