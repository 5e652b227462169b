// The wait's loop over a scripted terminal on a clock of its own: answers
// are dropped, keys decide, and what only begins like an answer cannot
// hold the wait past the time a terminal has to answer.
#include "terminal/keys/wait/wait_loop.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/scripted_terminal.h"
#include "support/usual_line_mode.h"
#include "terminal/bytes.h"
#include "terminal/keys/decoding/key_decoder.h"

namespace {

using namespace std::chrono_literals;

std::string held_text(const terminal::held_bytes& bytes)
{
    return std::string(bytes.held().begin(), bytes.held().end());
}

const terminal::line_discipline line_mode = testing_support::usual_line_mode();

TEST(wait_loop, an_answer_that_never_ends_holds_the_wait_no_longer_than_the_time_to_answer)
{
    struct {
        const char* why;
        std::string first, each;
        std::chrono::milliseconds gap;
    } cases[] = {
        {"a version trickling a byte at a time", "\x1bP>|", "x", 50ms},
        {"attributes trickling a digit at a time", "\x1b[?6", "4", 50ms},
        {"a version pouring in", "\x1bP>|", std::string(40, 'x'), 1ms},
    };
    for (const auto& c : cases) {
        testing_support::scripted_terminal tty;
        tty.send(c.first).trickle(c.each, c.gap);
        terminal::held_bytes held;
        terminal::key_code code = terminal::wait_for_key(tty, held, {0x7f});
        EXPECT_LE(tty.now().time_since_epoch(), std::chrono::milliseconds(terminal::answer_timeout_ms) + c.gap)
            << c.why;
        EXPECT_LE(held.size(), terminal::longest_answer + c.each.size()) << c.why;
        // What began like an answer was keys: Alt with [ or P decides.
        EXPECT_EQ(0, code.first) << c.why;
    }
}

TEST(wait_loop, takes_a_key_whose_bytes_begin_like_nothing_asked_for_at_once)
{
    testing_support::scripted_terminal tty;
    tty.send("\x1bP1");
    terminal::held_bytes held;
    terminal::key_code code = terminal::wait_for_key(tty, held, {0x7f});
    EXPECT_EQ(0, code.first);  // Alt+Shift+P
    EXPECT_EQ(25, code.second);
    EXPECT_EQ("1", held_text(held)) << "the key after it is kept";
    EXPECT_EQ(1, tty.reads()) << "waited for more";
}

TEST(wait_loop, drops_the_answers_around_the_key)
{
    testing_support::scripted_terminal tty;
    tty.send("\x1b[?62;c\x1bP>|XTerm(379)\x1b\\7\x1b[?0u8");
    terminal::held_bytes held;
    EXPECT_EQ('7', terminal::wait_for_key(tty, held, {0x7f}).first);
    EXPECT_EQ("\x1b[?0u8", held_text(held)) << "the answer after the key is the spare keys' to drop";
}

// Bytes that come in the instant the key mode is left, after the switch
// back's last look: the line mode then holds them, raw, and hands them on
// as one read; the switch back must take them, or they would reach the next
// prompt untranslated and unechoed. A line typed just after the switch,
// which the line mode has shown, translated and ended, is taken as the
// line mode's own, not to be shown twice.
TEST(switch_back, takes_what_came_in_the_instant_of_the_switch)
{
    struct {
        std::string came;
        bool line_mode, shown;
    } cases[] = {{"Ana\r", false, false}, {"Ana\n", true, true}, {"\x1b[A", false, false}};
    for (const auto& c : cases) {
        testing_support::scripted_terminal tty;
        tty.send_on_restore(c.came);
        terminal::held_bytes held;
        EXPECT_TRUE(terminal::switch_back(tty, held, {0x7f}, line_mode));
        EXPECT_EQ(c.came, held_text(held));
        terminal::held_bytes::run run = held.front();
        EXPECT_EQ(c.line_mode, run.line_mode) << testing::PrintToString(c.came);
        EXPECT_EQ(c.shown, run.shown) << testing::PrintToString(c.came);
    }
}

// A terminal that cannot be read ends the wait, whatever it was in the
// middle of: a key, an answer, nothing yet.
TEST(wait_loop, a_read_that_fails_ends_the_wait_without_a_key)
{
    struct {
        const char* why;
        std::vector<std::string> before;
    } cases[] = {{"the first read", {}}, {"after an Escape", {"\x1b"}}, {"inside an answer", {"\x1b[?6"}}};
    for (const auto& c : cases) {
        testing_support::scripted_terminal tty;
        for (const std::string& piece : c.before)
            tty.send(piece);
        int failing = static_cast<int>(c.before.size()) + 1;
        tty.fail_read(failing);
        terminal::held_bytes held;
        EXPECT_EQ(-1, terminal::wait_for_key(tty, held, {0x7f}).first) << c.why;
        EXPECT_EQ(failing, tty.reads()) << c.why << ": read after the failure";
    }
}

// The switch back takes the spare keys first, then puts the mode back
// once; that it could not is said, the keys still held.
TEST(switch_back, says_when_the_mode_could_not_be_put_back)
{
    testing_support::scripted_terminal tty;
    tty.send("7\r").fail_restore();
    terminal::held_bytes held;
    EXPECT_FALSE(terminal::switch_back(tty, held, {0x7f}, line_mode));
    EXPECT_EQ(1, tty.restores());
    EXPECT_EQ("7\r", held_text(held));
}

// Spare keys are taken for as long as they keep coming; one that a read cut
// short is given the time an escape sequence's rest has, and no more.
TEST(switch_back, takes_the_spare_keys_while_they_come_and_the_rest_of_one_cut_short)
{
    using namespace std::chrono_literals;
    struct {
        const char* why;
        std::vector<std::pair<std::string, std::chrono::milliseconds>> pieces;
        std::string held;
    } cases[] = {
        {"a burst in pieces", {{"7", 0ms}, {"\r", 0ms}, {"Ana", 0ms}}, "7\rAna"},
        {"a report cut short, its rest in time", {{"\x1b[9", 0ms}, {"7u", 20ms}}, "\x1b[97u"},
        {"a report cut short, its rest too late", {{"\x1b[9", 0ms}, {"7u", 40ms}}, "\x1b[9"},
        {"a key after a quiet moment is the line mode's", {{"7", 0ms}, {"8", 5ms}}, "7"},
    };
    for (const auto& c : cases) {
        testing_support::scripted_terminal tty;
        for (const auto& [bytes, at] : c.pieces)
            tty.send(bytes, at);
        terminal::held_bytes held;
        EXPECT_TRUE(terminal::switch_back(tty, held, {0x7f}, line_mode)) << c.why;
        EXPECT_EQ(c.held, held_text(held)) << c.why;
    }
}

// A terminal the wait no longer holds (another job's after a stop, or one
// that failed) is neither read nor written on the way back.
TEST(switch_back, leaves_a_lost_terminal_alone)
{
    testing_support::scripted_terminal tty;
    tty.send("7").send_on_restore("8").lose();
    terminal::held_bytes held;
    EXPECT_TRUE(terminal::switch_back(tty, held, {0x7f}, line_mode));
    EXPECT_EQ(0, tty.reads());
    EXPECT_EQ("", tty.written());
    EXPECT_TRUE(held.empty());
}

}  // namespace
