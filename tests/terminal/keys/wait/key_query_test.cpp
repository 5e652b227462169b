// The query round over a scripted terminal that gives one reply to each
// query round: what each terminal answers decides how the wait reads keys,
// and what it switches on and off.
#include "terminal/keys/wait/key_query.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scripted_terminal.h"
#include "terminal/bytes.h"

namespace {

const std::string first_queries = "\x1b" "7\x1b[?u\x1b[>0q\x1b[>c\x1b[c\x1b" "8";
const std::string xterm_queries = "\x1b" "7\x1b[?4m\x1b[?1036$p\x1b[?66$p\x1b[c\x1b" "8";

struct terminal_case {
    const char* name;
    std::vector<std::string> replies;
    terminal::key_reports reports;
    const char* on;
    const char* off;
    const char* terminal_name;
    std::string queries;  // all that was sent
};

void PrintTo(const terminal_case& c, std::ostream* os)
{
    *os << c.name;
}

class query_round : public ::testing::TestWithParam<terminal_case> {};

TEST_P(query_round, chooses_the_reports_from_the_answers)
{
    const terminal_case& c = GetParam();
    testing_support::scripted_terminal tty;
    tty.reply_to_writes(c.replies);
    terminal::held_bytes held;
    terminal::report_switches got = terminal::ask_for_key_reports(tty, held, {0x7f});
    EXPECT_EQ(c.reports, got.reports);
    EXPECT_EQ(c.on, got.on);
    EXPECT_EQ(c.off, got.off);
    EXPECT_EQ(c.terminal_name, got.terminal);
    EXPECT_EQ(c.queries, tty.written());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(terminals, query_round, ::testing::Values(
    terminal_case{"kitty", {"\x1b[?0u\x1bP>|kitty(0.26.5)\x1b\\\x1b[>1;4000;26c\x1b[?62;c"},
                  terminal::key_reports::kitty, "\x1b[>13u", "\x1b[<u", "kitty(0.26.5)", first_queries},
    // xterm is asked what it had, and given it back.
    terminal_case{"xterm", {"\x1bP>|XTerm(379)\x1b\\\x1b[>41;379;0c\x1b[?64;1;2c",
                            "\x1b[>4;1m\x1b[?1036;1$y\x1b[?66;2$y\x1b[?64;1;2c"},
                  terminal::key_reports::modified_keys, "\x1b[>4;2m\x1b[?1036h\x1b[?66h", "\x1b[>4;1m\x1b[?1036h\x1b[?66l",
                  "XTerm(379)", first_queries + xterm_queries},
    // Known by its VT420 identity alone; what it does not say goes back to
    // xterm's configured value and the modes' usual reset state.
    terminal_case{"xterm_without_a_version", {"\x1b[>41;379;0c\x1b[?64;1;2c", "\x1b[?64;1;2c"},
                  terminal::key_reports::modified_keys, "\x1b[>4;2m\x1b[?1036h\x1b[?66h", "\x1b[>4m\x1b[?1036l\x1b[?66l",
                  "", first_queries + xterm_queries},
    terminal_case{"tmux", {"\x1bP>|tmux 3.3a\x1b\\\x1b[>84;0;0c\x1b[?1;2;4c"},
                  terminal::key_reports::modified_keys, "\x1b[>4;2m", "\x1b[>4m", "tmux 3.3a", first_queries},
    terminal_case{"vte", {"\x1b[>65;6800;1c\x1b[?65;1;9c"},
                  terminal::key_reports::plain, "", "", "", first_queries},
    terminal_case{"silent", {}, terminal::key_reports::plain, "", "", "", first_queries}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// What arrives with the answers stays held for the wait: keys typed ahead,
// and the answers themselves, which the wait drops.
TEST(query_round, keeps_what_came_with_the_answers)
{
    testing_support::scripted_terminal tty;
    tty.reply_to_writes({"7\x1b[?62;c"});
    terminal::held_bytes held;
    ask_for_key_reports(tty, held, {0x7f});
    EXPECT_EQ("7\x1b[?62;c", terminal::text_of(held.held()));
}

// An answer typed or pasted at the prompt before the wait, in the line
// mode's bytes, is no answer to the round: the round reads on to the
// terminal's own.
TEST(query_round, takes_no_answer_typed_before_it_for_its_own)
{
    for (const std::string typed : {"\x1b[?64;1;2;6c", "\x9b?64;1;2;6c"}) {
        SCOPED_TRACE(testing::PrintToString(typed));
        testing_support::scripted_terminal tty;
        tty.send(typed);
        tty.reply_to_writes({"\x1b[?0u\x1bP>|kitty(0.26.5)\x1b\\\x1b[>1;4000;26c\x1b[?62;c"});
        terminal::held_bytes held;
        held.expect_line_mode(typed.size());
        terminal::report_switches got = ask_for_key_reports(tty, held, {0x7f});
        EXPECT_EQ(terminal::key_reports::kitty, got.reports);
        EXPECT_FALSE(held.awaits_late_answers());
    }
}

// The wait for the terminal to take in the reports' switch off reads every
// key it reported before its answer, and an answer held from before is not
// taken for it; a terminal that does not answer in time is awaited among
// the keys.
TEST(wait_until_taken, reads_up_to_the_answer_to_its_own_query)
{
    testing_support::scripted_terminal tty;
    tty.send("\x1b[52u");                    // a key reported under the switch
    tty.reply_to_writes({"\x1b[?62;c"});
    terminal::held_bytes held;
    held.receive(terminal::bytes_of("\x1b[?62;c"));  // an earlier answer, still held
    EXPECT_TRUE(terminal::wait_until_taken(tty, held, {0x7f}));
    EXPECT_EQ("\x1b[c", tty.written());
    EXPECT_EQ("\x1b[?62;c\x1b[52u\x1b[?62;c", terminal::text_of(held.held()));

    testing_support::scripted_terminal silent;
    terminal::held_bytes none;
    EXPECT_FALSE(terminal::wait_until_taken(silent, none, {0x7f}));
    EXPECT_TRUE(none.awaits_late_answers());
}

}  // namespace
