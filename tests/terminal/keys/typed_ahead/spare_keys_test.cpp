// The keys a wait read and did not use, as the readers and the next wait
// take them: nothing edited until a reader takes it, a read at a time, as
// the line mode gives it; the next wait's key from the front of what no
// reader has begun.
#include "terminal/keys/typed_ahead/spare_keys.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/usual_line_mode.h"
#include "terminal/bytes.h"

using terminal::spare_keys;

namespace {

// Keys kept from a wait at a terminal in its usual line mode, UTF-8
// characters erased whole; `reports` when its key reports were on.
struct kept_keys {
    explicit kept_keys(const std::string& bytes, bool reports = false, bool for_the_readers = true)
    {
        spare.found({testing_support::usual_line_mode(true), {0x7f}, reports, for_the_readers});
        spare.bytes().receive(terminal::bytes_of(bytes));
    }

    // Each step a reader takes, in words: the echo, then "read <text>" or
    // "signal".
    std::vector<std::string> read_all(spare_keys::terminal_is terminal = spare_keys::terminal_is::done)
    {
        std::vector<std::string> steps;
        while (std::optional<spare_keys::typed> typed = spare.take_read(terminal, 0)) {
            std::string step = "echo " + typed->echo;
            if (typed->signal)
                step += " signal";
            if (typed->read)
                step += " read " + *typed->read;
            steps.push_back(step);
        }
        return steps;
    }

    spare_keys spare;
};

using steps = std::vector<std::string>;

// The first code of the key a wait takes, or -1 for none.
int first_code(std::optional<terminal::key_code> code)
{
    return code ? code->first : -1;
}

TEST(spare_keys, are_edited_a_read_at_a_time_when_the_readers_take_them)
{
    struct {
        const char* why;
        std::string bytes;
        bool reports;
        steps taken;
    } cases[] = {
        {"a read for each line, shown as it is taken", "7\rAna\r", false, {"echo 7\n read 7\n", "echo Ana\n read Ana\n"}},
        {"an erase takes back a whole character", "Jo\xc3\xa3\x7fo\r", false, {"echo Jo\xc3\xa3\b \bo\n read Joo\n"}},
        {"the last line, unfinished, is the last read", "7\rJo", false, {"echo 7\n read 7\n", "echo Jo read Jo"}},
        {"an end of file at a line's start is an empty read", "\x04" "7\r", false, {"echo  read ", "echo 7\n read 7\n"}},
        {"a signal character is acted on when reached", "An\x03" "7\r", false, {"echo An^C signal", "echo 7\n read 7\n"}},
        {"answers are dropped", "\x1b[?62;c7\r", false, {"echo 7\n read 7\n"}},
        {"key reports type their characters, letters beyond ASCII too",
         "\x1b[55u\x1b[13u\x1b[57441u\x1b[106:74;2u\x1b[111u\x1b[227u\x1b[111u\x1b[13u", true,
         {"echo 7\n read 7\n", "echo Jo\xc3\xa3o\n read Jo\xc3\xa3o\n"}},
        {"a Backspace reported is the erase", "\x1b[65;2u\x1b[98u\x1b[127u\x1b[13u", true, {"echo Ab\b \b\n read A\n"}},
    };
    for (const auto& c : cases) {
        kept_keys kept(c.bytes, c.reports);
        EXPECT_EQ(c.taken, kept.read_all()) << c.why;
        EXPECT_TRUE(kept.spare.bytes().empty()) << c.why;
    }
}

// Typed before the wait, the line mode's bytes were shown where they were
// typed, before the prompt that reads them: they are shown again after it,
// but for a line shown where it is read; answers among them are dropped;
// and a line typed on from them is edited on.
TEST(spare_keys, show_the_line_mode_bytes_again_where_they_are_read)
{
    spare_keys spare;
    spare.found({testing_support::usual_line_mode(), {0x7f}, false, true});
    spare.bytes().expect_line_mode(11);
    spare.bytes().receive(terminal::bytes_of("\x1b[12;5R7\nAnx\x7f" "a\r"));
    spare.bytes().receive_shown_line(terminal::bytes_of("Bia\n"));
    std::optional<spare_keys::typed> first = spare.take_read(spare_keys::terminal_is::done, 0);
    ASSERT_TRUE(first && first->read);
    EXPECT_EQ("7\n", *first->read);
    EXPECT_EQ("7\n", first->echo);
    std::optional<spare_keys::typed> second = spare.take_read(spare_keys::terminal_is::done, 0);
    ASSERT_TRUE(second && second->read);
    EXPECT_EQ("Ana\n", *second->read);
    EXPECT_EQ("Anx\b \ba\n", second->echo);
    std::optional<spare_keys::typed> third = spare.take_read(spare_keys::terminal_is::done, 0);
    ASSERT_TRUE(third && third->read);
    EXPECT_EQ("Bia\n", *third->read);
    EXPECT_EQ("", third->echo);
}

// While the terminal is held for them, a line the keys begin waits for its
// end, the keys typed after it editing it, and a key cut short for its
// rest, until the terminal has been quiet; without a terminal to go on at,
// the line is the last read.
TEST(spare_keys, keep_a_line_begun_for_the_keys_typed_after_it)
{
    using is = spare_keys::terminal_is;
    kept_keys kept("7\rJo\xc3");
    EXPECT_EQ((steps{"echo 7\n read 7\n", "echo Jo"}), kept.read_all(is::sending));
    EXPECT_TRUE(kept.spare.end_inside_a_line());
    kept.spare.bytes().receive(terminal::bytes_of("\xa3\x7f\x7f" "Ana\x1b"));
    EXPECT_EQ((steps{"echo \xc3\xa3\b \b\b \bAna"}), kept.read_all(is::sending));
    EXPECT_EQ("\x1b", terminal::text_of(kept.spare.bytes().held())) << "the Escape may begin a key";
    EXPECT_EQ((steps{"echo ^["}), kept.read_all(is::quiet));
    kept.spare.bytes().receive(terminal::bytes_of("\x7f\r"));
    EXPECT_EQ((steps{"echo \b \b\b \b\n read JAna\n"}), kept.read_all(is::sending));
    EXPECT_FALSE(kept.spare.end_inside_a_line());

    kept_keys ended("7\rJo");
    EXPECT_EQ((steps{"echo 7\n read 7\n", "echo Jo read Jo"}), ended.read_all(is::done));
}

// Whether the keys held leave a line begun, edited as a reader would
// edit them, without taking them.
TEST(spare_keys, tell_whether_they_end_inside_a_line)
{
    struct {
        std::string bytes;
        bool inside;
    } cases[] = {
        {"", false},
        {"7\r", false},
        {"7\rA", true},
        {"7", true},
        {"\x1b[?62;c", false},
        {"7\r\x1b[?62;c", false},
        {"An\x03", false},
        {"An\x15", false},
        {"A\x16", true},
        {"\x04", false},
        {"7\r\x1b", true},
    };
    for (const auto& c : cases) {
        kept_keys kept(c.bytes);
        EXPECT_EQ(c.inside, kept.spare.end_inside_a_line()) << testing::PrintToString(c.bytes);
        EXPECT_EQ(c.bytes, terminal::text_of(kept.spare.bytes().held())) << "taken";
    }
    kept_keys elsewhere("7\rA", false, false);
    EXPECT_FALSE(elsewhere.spare.end_inside_a_line()) << "no reader types on";
}

// Answers the query round gave up on are awaited until the primary
// attributes, which come last, are dropped: by a reader or a wait.
TEST(spare_keys, know_when_the_late_answers_are_in)
{
    kept_keys by_a_reader("\x1b[>1;4000;26c7\r\x1b[?62;c");
    by_a_reader.spare.bytes().await_late_answers();
    std::optional<spare_keys::typed> first = by_a_reader.spare.take_read(spare_keys::terminal_is::done, 0);
    ASSERT_TRUE(first && first->read);
    EXPECT_EQ("7\n", *first->read);
    EXPECT_TRUE(by_a_reader.spare.bytes().awaits_late_answers()) << "the attributes not yet reached";
    EXPECT_FALSE(by_a_reader.spare.take_read(spare_keys::terminal_is::done, 0));
    EXPECT_FALSE(by_a_reader.spare.bytes().awaits_late_answers());

    kept_keys by_a_wait("\x1b[?62;c1");
    by_a_wait.spare.bytes().await_late_answers();
    ASSERT_EQ('1', first_code(by_a_wait.spare.take_key()));
    EXPECT_FALSE(by_a_wait.spare.bytes().awaits_late_answers());
}

// The next wait takes its key from the front of the lines no reader has
// begun, before it reads the terminal; a key the terminal has not finished
// sending waits for its rest there.
TEST(spare_keys, give_the_next_wait_its_key_from_the_front)
{
    kept_keys kept("1-1\r\r\x1b[9");
    ASSERT_EQ('1', first_code(kept.spare.take_key()));
    std::optional<spare_keys::typed> code = kept.spare.take_read(spare_keys::terminal_is::done, 0);
    ASSERT_TRUE(code && code->read);
    EXPECT_EQ("-1\n", *code->read);
    ASSERT_EQ(13, first_code(kept.spare.take_key()));
    EXPECT_FALSE(kept.spare.take_key()) << "a report cut short";
    EXPECT_EQ("\x1b[9", terminal::text_of(kept.spare.bytes().held()));
}

// Keys from a terminal that is not standard input stay for the next wait;
// thrown away, nothing is left for anyone.
TEST(spare_keys, stay_for_the_next_wait_when_standard_input_is_not_the_terminal)
{
    kept_keys elsewhere("7\r", false, false);
    EXPECT_FALSE(elsewhere.spare.take_read(spare_keys::terminal_is::done, 0));
    ASSERT_EQ('7', first_code(elsewhere.spare.take_key()));

    kept_keys discarded("7\rAn");
    discarded.spare.discard();
    EXPECT_FALSE(discarded.spare.take_read(spare_keys::terminal_is::done, 0));
    EXPECT_FALSE(discarded.spare.take_key());
}

}  // namespace
