// The keys a wait read and did not use, as the readers and the next wait
// take them: nothing edited until a reader takes it, a read at a time, as
// the line mode gives it; the next wait's key from the front of what no
// reader has begun.
#include "terminal/keys/spare_keys.h"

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
    std::vector<std::string> read_all()
    {
        std::vector<std::string> steps;
        while (std::optional<spare_keys::typed> typed = spare.take_read()) {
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

// Typed before the wait, the line mode's bytes were shown when they came:
// they are not shown again, and a line typed on from them is edited on.
TEST(spare_keys, show_only_what_the_line_mode_did_not)
{
    spare_keys spare;
    spare.found({testing_support::usual_line_mode(), {0x7f}, false, true});
    spare.bytes().expect_line_mode(3);
    spare.bytes().receive(terminal::bytes_of("7\nAnx\x7f" "a\r"));
    std::optional<spare_keys::typed> first = spare.take_read();
    ASSERT_TRUE(first && first->read);
    EXPECT_EQ("7\n", *first->read);
    EXPECT_EQ("", first->echo);
    std::optional<spare_keys::typed> second = spare.take_read();
    ASSERT_TRUE(second && second->read);
    EXPECT_EQ("Ana\n", *second->read);
    EXPECT_EQ("nx\b \ba\n", second->echo);
}

// The next wait takes its key from the front of the lines no reader has
// begun, before it reads the terminal; a key the terminal has not finished
// sending waits for its rest there.
TEST(spare_keys, give_the_next_wait_its_key_from_the_front)
{
    kept_keys kept("1-1\r\r\x1b[9");
    ASSERT_EQ('1', first_code(kept.spare.take_key()));
    std::optional<spare_keys::typed> code = kept.spare.take_read();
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
    EXPECT_FALSE(elsewhere.spare.take_read());
    ASSERT_EQ('7', first_code(elsewhere.spare.take_key()));

    kept_keys discarded("7\rAn");
    discarded.spare.discard();
    EXPECT_FALSE(discarded.spare.take_read());
    EXPECT_FALSE(discarded.spare.take_key());
}

}  // namespace
