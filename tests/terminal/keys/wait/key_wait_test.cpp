// The key wait over links that delay everything the terminal sends, as ssh
// to a distant host does, played by a pseudo-terminal that answers as real
// terminals do: the reports are found, the answers are never keys, and no
// key typed ahead is lost, replayed or left untranslated.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/pay_statement.h"
#include "support/polling.h"
#include "support/programs.h"
#include "support/prompts.h"
#include "support/pty_session.h"
#include "support/text.h"

using testing_support::delayed;
using testing_support::fake_terminal;
using testing_support::keycodes_program;
using testing_support::occurrences;
using testing_support::payroll_program;
using testing_support::pty_session;
using testing_support::same_mode;
using testing_support::without_sequences;

namespace {

const char header_end[] = "Ctrl+C duas vezes seguidas termina.\r\n";
const std::string& code_prompt = testing_support::prompts::code;
namespace prompts = testing_support::prompts;
// The net pay of an employee of salary 2000 and nothing else.
const std::string net_line = testing_support::statement_labels::net + "1580";

// What an answer shows when it reaches the screen or a prompt.
bool shows_an_answer(const std::string& screen)
{
    for (const char* part : {"XTerm(", "kitty(", "?64;", "?62;", "?1;2c", ">41;", "$y", "^["})
        if (screen.find(part) != std::string::npos)
            return true;
    return false;
}

struct link_case {
    const char* name;
    fake_terminal terminal;
    const char* mode;      // as keycodes names it
    const char* switch_off;  // what puts the terminal's reports back; empty: nothing was switched
};

void PrintTo(const link_case& c, std::ostream* os)
{
    *os << c.name;
}

class over_a_slow_link : public ::testing::TestWithParam<link_case> {};

TEST_P(over_a_slow_link, the_reports_are_found_and_no_answer_is_a_key)
{
    const link_case& c = GetParam();
    pty_session tty(keycodes_program(), c.terminal);
    ASSERT_TRUE(tty.wait_for(std::string("Modo do teclado: ") + c.mode)) << tty.screen();
    ASSERT_TRUE(tty.wait_for(header_end));
    for (const char* key : {"a", "\x03", "\x03"}) {
        ASSERT_TRUE(tty.wait_for_key_mode(true));
        tty.type(key);
        ASSERT_TRUE(tty.wait_for_line(*key == 'a' ? "97" : "3")) << tty.screen();
    }
    EXPECT_EQ(0, tty.wait_exit());
    EXPECT_TRUE(same_mode(tty.initial_mode(), tty.mode()));
    std::string screen = tty.screen();
    std::string after_header = screen.substr(screen.find(header_end) + sizeof header_end - 1);
    EXPECT_EQ("97\r\n3\r\n3\r\n", without_sequences(after_header)) << after_header;
    if (*c.switch_off) {
        EXPECT_EQ(3u, occurrences(after_header, c.switch_off)) << "switched off after each wait";
    }
    EXPECT_EQ(1u, occurrences(screen, "\x1b[?u\x1b[>0q\x1b[>c\x1b[c")) << "asked more than once";
}

const fake_terminal xterm = testing_support::xterm_379;
const fake_terminal kitty = testing_support::kitty_0_26_5;
const fake_terminal primary_only = testing_support::plain_terminal;
const char xterm_off[] = "\x1b[>4;0m\x1b[?1036h\x1b[?66l";
const char kitty_off[] = "\x1b[<u";

INSTANTIATE_TEST_SUITE_P(
    terminals, over_a_slow_link,
    ::testing::Values(
        link_case{"xterm_at_once", xterm, "teclas modificadas", xterm_off},
        link_case{"xterm_50_ms", delayed(xterm, 50), "teclas modificadas", xterm_off},
        link_case{"xterm_150_ms", delayed(xterm, 150), "teclas modificadas", xterm_off},
        link_case{"xterm_300_ms", delayed(xterm, 300), "teclas modificadas", xterm_off},
        link_case{"xterm_second_round_300_ms", delayed(xterm, 300, 3), "teclas modificadas", xterm_off},
        // Past the time given to answer: the settings go back to xterm's
        // usual ones, and the answers that come after are dropped.
        link_case{"xterm_second_round_too_late", delayed(xterm, 1500, 3), "teclas modificadas",
                  "\x1b[>4m\x1b[?1036l\x1b[?66l"},
        link_case{"kitty_at_once", kitty, "protocolo de teclado kitty", kitty_off},
        link_case{"kitty_150_ms", delayed(kitty, 150), "protocolo de teclado kitty", kitty_off},
        link_case{"kitty_300_ms", delayed(kitty, 300), "protocolo de teclado kitty", kitty_off},
        link_case{"primary_only_300_ms", delayed(primary_only, 300), "simples", ""},
        link_case{"primary_too_late", delayed(primary_only, 1500), "simples", ""},
        link_case{"silent", testing_support::silent_terminal, "simples", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Ends an entry at once and waits for the key wait after its report.
void reach_the_key_wait(pty_session& tty)
{
    ASSERT_TRUE(tty.wait_for(code_prompt));
    tty.type("-1\r");
    ASSERT_TRUE(tty.wait_for_key_mode(true));
}

void end_at_the_next_key_wait(pty_session& tty)
{
    tty.type("-1\r");
    ASSERT_TRUE(tty.wait_for_key_mode(true));
    tty.type("\r");
    EXPECT_EQ(0, tty.wait_exit());
    EXPECT_TRUE(same_mode(tty.initial_mode(), tty.mode()));
}

TEST(key_wait, a_continue_key_typed_before_the_answers_decides_once_they_are_in)
{
    pty_session tty(payroll_program(), delayed(xterm, 300));
    ASSERT_TRUE(tty.wait_for(code_prompt));
    tty.type("-1\r1");
    ASSERT_TRUE(tty.wait_for(code_prompt)) << tty.screen();
    EXPECT_TRUE(tty.quiet_for(400)) << "the next prompt got more: " << tty.screen();
    ASSERT_NO_FATAL_FAILURE(end_at_the_next_key_wait(tty));
    EXPECT_FALSE(shows_an_answer(tty.screen())) << tty.screen();
    EXPECT_NE(std::string::npos, tty.screen().find(xterm_off));
}

TEST(key_wait, an_escape_typed_before_the_answers_ends_once_they_are_in)
{
    pty_session tty(payroll_program(), delayed(xterm, 150));
    ASSERT_TRUE(tty.wait_for(code_prompt));
    tty.type("-1\r\x1b");
    EXPECT_EQ(0, tty.wait_exit());
    EXPECT_TRUE(same_mode(tty.initial_mode(), tty.mode()));
    std::string screen = tty.screen();
    EXPECT_EQ(std::string::npos, screen.find("XTerm(")) << screen;
    EXPECT_EQ(std::string::npos, screen.find("?64;")) << screen;
    EXPECT_NE(std::string::npos, screen.find(xterm_off)) << "the answers were not all in before the end";
}

// The deciding key and the next prompt's answer in one burst: as the
// terminal sends them with its usual keys, and as key reports in the
// kitty protocol, which stand for the text they type.
struct burst_case {
    const char* name;
    fake_terminal terminal;
    const char* reports_on;  // what the wait switches on before the burst; empty: nothing
    const char* burst;       // 1, 7 and Enter
};

void PrintTo(const burst_case& c, std::ostream* os)
{
    *os << c.name;
}

class burst_of_the_deciding_key : public ::testing::TestWithParam<burst_case> {};

TEST_P(burst_of_the_deciding_key, answers_the_next_prompt_with_the_keys_after_it)
{
    const burst_case& c = GetParam();
    pty_session tty(payroll_program(), c.terminal);
    ASSERT_NO_FATAL_FAILURE(reach_the_key_wait(tty));
    if (*c.reports_on) {
        ASSERT_TRUE(tty.wait_for(c.reports_on));
    }
    tty.type(c.burst);
    // The 1 continues; 7 and Enter are the next code, shown once the
    // prompt that reads them is there.
    ASSERT_TRUE(tty.wait_for(code_prompt + "7\r\n" + testing_support::on_a_terminal(prompts::name_prompt)))
        << testing::PrintToString(tty.screen());
    tty.type("Ana\r2000 0 0 0 0 0\r");
    ASSERT_TRUE(tty.wait_for(prompts::or_exit));
    ASSERT_NO_FATAL_FAILURE(end_at_the_next_key_wait(tty));
    EXPECT_EQ(1u, occurrences(tty.screen(), net_line));
    EXPECT_FALSE(shows_an_answer(tty.screen())) << tty.screen();
}

INSTANTIATE_TEST_SUITE_P(
    key_wait, burst_of_the_deciding_key,
    ::testing::Values(burst_case{"usual_keys_over_a_slow_link", delayed(xterm, 50), "", "17\r"},
                      burst_case{"kitty_key_reports", kitty, "\x1b[>13u", "\x1b[49u\x1b[55u\x1b[13u"}),
    [](const auto& info) { return std::string(info.param.name); });

// kitty encodes a key as its flags stand when the key is pressed: a key
// pressed right behind the deciding one, before kitty has taken in the
// switch off, still comes as a report, and a key after it as itself. This
// terminal answers the query round, and the test answers the rest by hand.
TEST(key_wait, a_key_kitty_reports_as_the_reports_go_off_is_the_key_it_stands_for)
{
    const fake_terminal kitty_answering_the_round_only{{
        {"\x1b[?u\x1b[>0q\x1b[>c\x1b[c", "\x1b[?0u\x1bP>|kitty(0.26.5)\x1b\\\x1b[>1;4000;26c\x1b[?62;c"},
    }};
    pty_session tty(payroll_program(), kitty_answering_the_round_only);
    ASSERT_NO_FATAL_FAILURE(reach_the_key_wait(tty));
    ASSERT_TRUE(tty.wait_for("\x1b[>13u"));
    tty.type("\x1b[49u");  // 1: continue
    ASSERT_TRUE(tty.wait_for("\x1b[<u"));
    // 4 as kitty reported it before the switch off, then its answer to what
    // followed the switch, if anything did, then Enter sent as itself.
    tty.type("\x1b[52u\x1b[?62;c\r");
    ASSERT_TRUE(tty.wait_for(code_prompt + "4\r\n" + testing_support::on_a_terminal(prompts::name_prompt)))
        << testing::PrintToString(tty.screen());
    EXPECT_FALSE(shows_an_answer(tty.screen())) << tty.screen();
    tty.type("Ana\r2000 0 0 0 0 0\r");
    ASSERT_TRUE(tty.wait_for(prompts::or_exit));
    tty.type("-1\r");
    ASSERT_TRUE(tty.wait_for("\x1b[>13u"));
    tty.type("\x1b[13u");  // Enter: the end
    ASSERT_TRUE(tty.wait_for("\x1b[<u"));
    tty.type("\x1b[?62;c");
    EXPECT_EQ(0, tty.wait_exit());
    EXPECT_TRUE(same_mode(tty.initial_mode(), tty.mode()));
    EXPECT_EQ(1u, occurrences(tty.screen(), net_line));
}

TEST(key_wait, lines_typed_ahead_of_the_wait_answer_the_next_prompt_once)
{
    pty_session tty(payroll_program(), delayed(xterm, 150));
    ASSERT_TRUE(tty.wait_for(code_prompt));
    tty.type("-1\r17\r");
    ASSERT_TRUE(tty.wait_for(prompts::name)) << tty.screen();
    // The terminal echoed them as they were typed, before the wait; they are
    // shown again after the prompt that reads them, and read once.
    EXPECT_EQ(1u, occurrences(tty.screen(), testing_support::on_a_terminal(code_prompt) + "7\r\n")) << tty.screen();
    tty.type("Ana\r2000 0 0 0 0 0\r");
    ASSERT_TRUE(tty.wait_for(prompts::or_exit));
    ASSERT_NO_FATAL_FAILURE(end_at_the_next_key_wait(tty));
    EXPECT_EQ(1u, occurrences(tty.screen(), net_line));
}

// Answers nobody here asked for, arriving in the line mode before a wait
// (another program's, or one that came later than any wait gave it):
// dropped whole, in their 7-bit and 8-bit forms, deciding nothing and
// reaching no prompt; the keys after them decide.
TEST(key_wait, answers_in_the_line_mode_before_a_wait_decide_nothing)
{
    const char* answers[] = {
        "\x1b[12;5R",         "\x9b" "12;5R",      "\x1b[?64;1;2;6c",          "\x9b?64;1;2;6c",
        "\x1b[>1;4000;26c",   "\x1b[?0u",          "\x1bP>|XTerm(379)\x1b\\", "\x90>|XTerm(379)\x9c",
    };
    for (const char* answer : answers) {
        SCOPED_TRACE(testing::PrintToString(std::string(answer)));
        pty_session tty(payroll_program());
        ASSERT_TRUE(tty.wait_for(code_prompt));
        tty.type(std::string("-1\r") + answer);
        ASSERT_TRUE(tty.wait_for_key_mode(true));
        tty.type("1");
        ASSERT_TRUE(tty.wait_for(code_prompt));
        ASSERT_TRUE(tty.wait_reading_input());
        tty.type("-1\r");
        ASSERT_TRUE(tty.wait_for_key_mode(true));
        tty.type("\r");
        EXPECT_EQ(0, tty.wait_exit());
        std::string screen = tty.screen();
        std::string second = testing_support::on_a_terminal(code_prompt);
        std::size_t at = screen.find(second, screen.find(second) + 1);
        ASSERT_NE(std::string::npos, at) << testing::PrintToString(screen);
        EXPECT_EQ(second + "-1\r\n", screen.substr(at, second.size() + 4));
        EXPECT_TRUE(same_mode(tty.initial_mode(), tty.mode()));
    }
}

// The continue key typed ahead of the wait, at a terminal whose answers
// come late or never: they come while the next prompt waits for its
// answer, typed a line at a time, and the session is the one a terminal
// that answers at once gives: no answer reaches a prompt or the screen.
TEST(key_wait, answers_that_come_late_reach_no_prompt)
{
    auto session = [](const fake_terminal& terminal) {
        pty_session tty(payroll_program(), terminal);
        auto failed = [&](const char* where) { return std::make_pair(std::string(where), tty.screen()); };
        if (!tty.wait_for(code_prompt))
            return failed("no first prompt");
        tty.type("-1\r1");
        if (!tty.wait_for(code_prompt) || !tty.wait_reading_input(10000))
            return failed("no prompt after the wait");
        if (!tty.wait_for_answers(terminal.answers.size(), 10000))
            return failed("the terminal did not answer");
        for (const char* line : {"7\r", "Ana\r", "2000 0 0 0 0 0\r", "-1\r"}) {
            if (!tty.wait_reading_input())
                return failed("no wait for a line");
            tty.type(line);
            if (!tty.wait_for(line[0] == '-' ? prompts::or_exit : std::string(line, 1)))
                return failed("a line not shown");
        }
        if (!tty.wait_for(net_line) || !testing_support::poll_until([&] { return tty.waits_for_a_key(); }, 10000, 2))
            return failed("no key wait after the statements");
        tty.type(tty.screen().find("\x1b[>13u") != std::string::npos ? "\x1b[13u" : "\r");
        int status = tty.wait_exit(10000);
        if (status != 0 || !same_mode(tty.initial_mode(), tty.mode()))
            return failed("not ended as it should");
        std::string screen = tty.screen();
        return std::make_pair(std::string(), without_sequences(screen.substr(screen.find(code_prompt))));
    };
    auto at_once = session(kitty);
    ASSERT_EQ("", at_once.first) << testing::PrintToString(at_once.second);
    EXPECT_FALSE(shows_an_answer(at_once.second));
    for (int late_ms : {500, 1300, -1}) {
        SCOPED_TRACE(late_ms < 0 ? "never" : std::to_string(late_ms) + " ms late");
        auto late = session(late_ms < 0 ? testing_support::silent_terminal : testing_support::answering_late(kitty, late_ms));
        ASSERT_EQ("", late.first) << testing::PrintToString(late.second);
        EXPECT_EQ(at_once.second, late.second);
        EXPECT_FALSE(shows_an_answer(late.second)) << testing::PrintToString(late.second);
    }
}

// Whether `shown` is what the screen can show of the keys echoed as
// `typed`: those that came before the switch back (a first part of them),
// shown in order as the readers take them, and those after it, shown in
// order by the line mode as they come, the two as they fell among each
// other.
bool shows_the_two_parts_of(const std::string& shown, const std::string& typed)
{
    for (std::size_t split = 0; split <= typed.size(); split++) {
        const std::string first = typed.substr(0, split), second = typed.substr(split);
        // fits[i][j]: the first i + j bytes shown are the first i of one part
        // and the first j of the other.
        std::vector<std::vector<bool>> fits(first.size() + 1, std::vector<bool>(second.size() + 1, false));
        fits[0][0] = true;
        for (std::size_t i = 0; i <= first.size(); i++)
            for (std::size_t j = 0; j <= second.size(); j++) {
                if (i + j >= shown.size() || !fits[i][j])
                    continue;
                if (i < first.size() && first[i] == shown[i + j])
                    fits[i + 1][j] = true;
                if (j < second.size() && second[j] == shown[i + j])
                    fits[i][j + 1] = true;
            }
        if (shown.size() == typed.size() && fits[first.size()][second.size()])
            return true;
    }
    return false;
}

// Keys typed a few milliseconds apart, one to three at a time, from the
// continue key on: some arrive with the key, some around the switch back,
// the rest in the line mode. Each must reach the next prompts once, in
// order, with Enter as a line end, and be shown once: those that came
// before the switch back as the readers take them, the rest as they come.
struct stream_case {
    const char* name;
    fake_terminal terminal;
    int gap_ms;
};

void PrintTo(const stream_case& c, std::ostream* os)
{
    *os << c.name;
}

class typed_through_the_switch_back : public ::testing::TestWithParam<stream_case> {};

TEST_P(typed_through_the_switch_back, every_key_arrives_once_in_order_and_translated)
{
    const stream_case& c = GetParam();
    pty_session tty(payroll_program(), c.terminal);
    ASSERT_NO_FATAL_FAILURE(reach_the_key_wait(tty));
    const std::string keys = "17\rAna\r2000 0 0 0 0 0\r-1\r";
    for (std::size_t at = 0, burst = 3; at < keys.size(); at += burst, burst = burst % 3 + 1)
        tty.type_after(static_cast<int>(at) * c.gap_ms, keys.substr(at, burst));
    ASSERT_TRUE(tty.wait_for(net_line + "\r\n")) << testing::PrintToString(tty.screen());
    ASSERT_TRUE(tty.wait_for_key_mode(true));
    tty.type("\r");
    EXPECT_EQ(0, tty.wait_exit());
    std::string screen = tty.screen();
    EXPECT_EQ(1u, occurrences(screen, net_line + "\r\n")) << testing::PrintToString(screen);
    EXPECT_EQ(0u, occurrences(screen, "invalido")) << testing::PrintToString(screen);

    // What the screen shows of the keys, wherever the prompts fell among
    // them: from the end of the first entry to the statement.
    std::size_t from = screen.find("-1\r\n") + 4;
    std::size_t to = screen.find("\r\n" + testing_support::statement_labels::name);
    std::string echo = without_sequences(screen.substr(from, to - from));
    for (const std::string& written : prompts::each_written) {
        const std::string prompt = testing_support::on_a_terminal(written);
        for (std::size_t at = echo.find(prompt); at != std::string::npos; at = echo.find(prompt))
            echo.erase(at, prompt.size());
    }
    EXPECT_TRUE(shows_the_two_parts_of(echo, "7\r\nAna\r\n2000 0 0 0 0 0\r\n-1\r\n")) << testing::PrintToString(screen);
}

INSTANTIATE_TEST_SUITE_P(
    gaps, typed_through_the_switch_back,
    ::testing::Values(stream_case{"plain_1_ms", primary_only, 1}, stream_case{"plain_3_ms", primary_only, 3},
                      stream_case{"plain_7_ms", primary_only, 7}, stream_case{"xterm_1_ms", xterm, 1},
                      stream_case{"xterm_3_ms", xterm, 3}, stream_case{"xterm_7_ms", xterm, 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(key_wait, a_silent_terminal_is_asked_once_per_run)
{
    pty_session tty(payroll_program(), testing_support::silent_terminal);
    ASSERT_NO_FATAL_FAILURE(reach_the_key_wait(tty));
    tty.type("x");
    ASSERT_TRUE(tty.wait_for(code_prompt));
    ASSERT_NO_FATAL_FAILURE(end_at_the_next_key_wait(tty));
    EXPECT_EQ(1u, occurrences(tty.screen(), "\x1b[c"));
}

}  // namespace

namespace {

// keycodes shows each key of a burst in turn; Alt+Shift+P and a 1 in one
// packet (ESC P 1, as a link may batch them) are two keys, not the start
// of an answer nobody asked for.
TEST(key_wait, keycodes_shows_every_key_of_a_burst)
{
    pty_session tty(keycodes_program());
    ASSERT_TRUE(tty.wait_for(header_end));
    ASSERT_TRUE(tty.wait_for_key_mode(true));
    tty.type("abc");
    for (const char* code : {"97", "98", "99"})
        ASSERT_TRUE(tty.wait_for_line(code)) << testing::PrintToString(tty.screen());
    // Between two waits the terminal is back in its line mode, which would
    // echo the burst rather than hand it to the next wait.
    ASSERT_TRUE(tty.wait_for_key_mode(true));
    tty.type("\x1bP1");
    for (const char* code : {"0 25", "49"})
        ASSERT_TRUE(tty.wait_for_line(code)) << testing::PrintToString(tty.screen());
    for (int k = 0; k < 2; k++) {
        ASSERT_TRUE(tty.wait_for_key_mode(true));
        tty.type("\x03");
        ASSERT_TRUE(tty.wait_for_line("3"));
    }
    EXPECT_EQ(0, tty.wait_exit());
    EXPECT_TRUE(same_mode(tty.initial_mode(), tty.mode()));
}

// A terminal that begins an answer and trickles on without ever ending it
// holds the wait no longer than a terminal has to answer: then what came
// is keys, and Alt+Shift+P (ESC P) ends the program.
TEST(key_wait, an_answer_that_never_ends_lets_the_wait_end)
{
    pty_session tty(payroll_program());
    ASSERT_NO_FATAL_FAILURE(reach_the_key_wait(tty));
    tty.type("\x1bP>|");
    for (int k = 1; k <= 200; k++)
        tty.type_after(50 * k, "x");  // for ten seconds
    EXPECT_EQ(0, tty.wait_exit(5000)) << testing::PrintToString(tty.screen());
    EXPECT_TRUE(same_mode(tty.initial_mode(), tty.mode()));
}

}  // namespace
