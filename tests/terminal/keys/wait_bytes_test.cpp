/*
 * Checks that bytes fed to wait_bytes come back in order, split by take_all into those that were
 * in the terminal's line mode and the rest. Both tests receive bytes in pieces, drop some from the
 * front, as for a deciding key, and take what is left.
 */
#include "terminal/keys/wait_bytes.h"

#include <string>

#include <gtest/gtest.h>

using terminal::wait_bytes;

namespace {

void receive(wait_bytes& bytes, const std::string& text)
{
    bytes.receive(std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

TEST(wait_bytes, holds_whatever_arrives_however_much)
{
    wait_bytes bytes;
    std::string paste;
    for (int k = 0; k < 1000; k++)
        paste += std::to_string(k) + "\r";
    // The 3890 bytes go in as five pieces of 700 and one of 390.
    for (std::size_t at = 0; at < paste.size(); at += 700)
        receive(bytes, paste.substr(at, 700));
    EXPECT_EQ(paste.size(), bytes.size());
    EXPECT_EQ(paste.size(), bytes.received());
    bytes.drop_front(3);
    wait_bytes::parts taken = bytes.take_all();
    EXPECT_EQ("", taken.line_mode);
    EXPECT_EQ(paste.substr(3), taken.rest);
    EXPECT_TRUE(bytes.empty());
}

TEST(wait_bytes, knows_the_line_mode_bytes_whenever_they_arrive_and_never_more_than_it_holds)
{
    struct {
        const char* why;
        std::size_t expected;  // in the terminal when the wait began
        std::vector<std::string> chunks;
        std::size_t dropped;
        std::string line_mode, rest;
    } cases[] = {
        {"all at once", 3, {"17\n9"}, 0, "17\n", "9"},
        {"over several reads", 3, {"1", "7", "\n9\r"}, 0, "17\n", "9\r"},
        {"the deciding key was one of them", 3, {"17\n9"}, 1, "7\n", "9"},
        {"more said than came", 483, {"17\n"}, 1, "7\n", ""},
        {"more dropped than were line mode", 2, {"17\n"}, 3, "", ""},
        {"none", 0, {"17\r"}, 1, "", "7\r"},
    };
    for (const auto& c : cases) {
        wait_bytes bytes;
        // The count is set before any byte comes and runs across reads: of 3 expected, "1" and "7"
        // leave one, the newline that opens the third chunk.
        bytes.expect_line_mode(c.expected);
        for (const std::string& chunk : c.chunks)
            receive(bytes, chunk);
        bytes.drop_front(c.dropped);
        // With 483 expected but three bytes received and one dropped, at most 2 may count as line
        // mode.
        EXPECT_LE(bytes.line_mode_held(), bytes.size()) << c.why;
        wait_bytes::parts taken = bytes.take_all();
        EXPECT_EQ(c.line_mode, taken.line_mode) << c.why;
        EXPECT_EQ(c.rest, taken.rest) << c.why;
    }
}

}  // namespace
