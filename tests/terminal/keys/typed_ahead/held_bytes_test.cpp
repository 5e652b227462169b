#include "terminal/keys/typed_ahead/held_bytes.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "terminal/bytes.h"

using terminal::held_bytes;

namespace {

void receive(held_bytes& bytes, const std::string& text)
{
    bytes.receive(terminal::bytes_of(text));
}

// The runs taken, each as L(bytes) for the line mode's and R(bytes) for the
// rest.
std::string runs_of(held_bytes& bytes)
{
    std::string shown;
    while (!bytes.empty()) {
        held_bytes::run run = bytes.front();
        shown += (run.line_mode ? "L(" : "R(") + std::string(terminal::text_of(run.bytes)) + ")";
        bytes.drop_front(run.bytes.size());
    }
    return shown;
}

TEST(held_bytes, holds_whatever_arrives_however_much)
{
    held_bytes bytes;
    std::string paste;
    for (int k = 0; k < 1000; k++)
        paste += std::to_string(k) + "\r";
    for (std::size_t at = 0; at < paste.size(); at += 700)
        receive(bytes, paste.substr(at, 700));
    EXPECT_EQ(paste.size(), bytes.size());
    bytes.drop_front(3);
    EXPECT_EQ("R(" + paste.substr(3) + ")", runs_of(bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST(held_bytes, knows_the_line_mode_bytes_whenever_they_arrive_and_never_more_than_it_holds)
{
    struct {
        const char* why;
        std::size_t expected;  // in the terminal when the wait began
        std::vector<std::string> chunks;
        std::size_t dropped;
        std::string runs;
    } cases[] = {
        {"all at once", 3, {"17\n9"}, 0, "L(17\n)R(9)"},
        {"over several reads", 3, {"1", "7", "\n9\r"}, 0, "L(17\n)R(9\r)"},
        {"the deciding key was one of them", 3, {"17\n9"}, 1, "L(7\n)R(9)"},
        {"more said than came", 483, {"17\n"}, 1, "L(7\n)"},
        {"more dropped than were line mode", 2, {"17\n"}, 3, ""},
        {"none", 0, {"17\r"}, 1, "R(7\r)"},
    };
    for (const auto& c : cases) {
        held_bytes bytes;
        bytes.expect_line_mode(c.expected);
        for (const std::string& chunk : c.chunks)
            receive(bytes, chunk);
        bytes.drop_front(c.dropped);
        EXPECT_EQ(c.runs, runs_of(bytes)) << c.why;
    }
}

// A megabyte taken a few bytes at a time, as keys are, with more arriving
// meanwhile: every byte comes out once, in order, in its run.
TEST(held_bytes, gives_every_byte_once_when_taken_a_little_at_a_time)
{
    held_bytes bytes;
    std::string sent, taken;
    bytes.expect_line_mode(5);
    for (int k = 0; sent.size() < (1u << 20); k++) {
        std::string piece = std::to_string(k) + (k % 7 ? "\x1b" : "\r");
        receive(bytes, piece);
        sent += piece;
        for (int t = 0; t < 2 && !bytes.empty(); t++) {
            held_bytes::run run = bytes.front();
            ASSERT_EQ(taken.size() < 5, run.line_mode) << taken.size();
            std::size_t count = std::min<std::size_t>(run.bytes.size(), 3);
            taken += terminal::text_of(run.bytes.first(count));
            bytes.drop_front(count);
        }
    }
    taken += terminal::text_of(bytes.held());
    EXPECT_EQ(sent, taken);
}

// After a stop, the line mode has had the terminal again: what was typed
// then comes after what the wait already held.
TEST(held_bytes, keeps_line_mode_bytes_of_a_second_switch_in_their_place)
{
    held_bytes bytes;
    receive(bytes, "\x1b[");
    bytes.expect_line_mode(2);
    receive(bytes, "7\n9");
    EXPECT_EQ("R(\x1b[)L(7\n)R(9)", runs_of(bytes));
}

}  // namespace
