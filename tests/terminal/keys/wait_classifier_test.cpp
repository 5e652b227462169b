#include "terminal/keys/wait_classifier.h"

#include <string>

#include <gtest/gtest.h>

#include "terminal/keys/key_table.h"

using terminal::wait_unit;

namespace {

wait_unit classified(const std::string& bytes, bool more_may_come)
{
    auto data = reinterpret_cast<const unsigned char*>(bytes.data());
    return terminal::classify(std::span(data, bytes.size()), more_may_come, {0x7f});
}

// Each is followed by a key, to show that it ends where it should.
TEST(wait_classifier, takes_every_answer_whole_and_never_as_a_key)
{
    for (std::string answer : {"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", "\x1b[>41;379;0c", "\x1bP>|XTerm(379)\x1b\\",
                               "\x1b[?0u", "\x1b[>4;0m", "\x1b[?1036;1$y"}) {
        wait_unit unit = classified(answer + "a", true);
        EXPECT_EQ(wait_unit::answer, unit.kind) << answer.substr(1);
        EXPECT_EQ(answer.size(), unit.length) << answer.substr(1);
    }
}

// A cut answer is awaited for as long as an answer is (the wait's time
// runs from its first byte); one whose end never comes is keys.
TEST(wait_classifier, awaits_a_cut_answer_and_takes_it_for_keys_when_its_end_never_comes)
{
    struct {
        std::string start;
        decltype(wait_unit::kind) then;  // once no more may come: Alt with [ or P, or a sequence skipped
    } cases[] = {
        {"\x1b[?64;1", wait_unit::key}, {"\x1b[>41;3", wait_unit::key},        {"\x1bP>", wait_unit::key},
        {"\x1bP>|XTe", wait_unit::key}, {"\x1b[?1036;1$", wait_unit::skip},
    };
    for (const auto& c : cases) {
        wait_unit awaited = classified(c.start, true);
        EXPECT_EQ(wait_unit::incomplete, awaited.kind) << c.start.substr(1);
        EXPECT_TRUE(awaited.answer_started) << c.start.substr(1);
        wait_unit keys = classified(c.start, false);
        ASSERT_EQ(c.then, keys.kind) << c.start.substr(1);
        if (c.then == wait_unit::key) {
            EXPECT_EQ(2u, keys.length) << c.start.substr(1);
            EXPECT_EQ(0, terminal::code_of(keys.press.which, keys.press.modifiers, keys.press.caps_lock).first)
                << c.start.substr(1);
        }
    }
}

// Only the answers to the wait's queries are answers, and none longer than
// any terminal gives: the rest are keys at once, however more may come.
TEST(wait_classifier, takes_what_no_query_asked_for_or_runs_on_for_keys)
{
    struct {
        const char* why;
        std::string bytes;
        short code;  // of the first key
    } cases[] = {
        {"Alt+Shift+P and 1 in one packet", "\x1bP1", 0},
        {"a report of settings nobody asked for", "\x1bP1$r0m\x1b\\", 0},
        {"a version that never ends", "\x1bP>|" + std::string(300, 'x'), 0},
    };
    for (const auto& c : cases) {
        wait_unit unit = classified(c.bytes, true);
        ASSERT_EQ(wait_unit::key, unit.kind) << c.why;
        EXPECT_EQ(2u, unit.length) << c.why;  // ESC P: Alt+Shift+P
        EXPECT_EQ(c.code, terminal::code_of(unit.press.which, unit.press.modifiers, unit.press.caps_lock).first)
            << c.why;
    }
    wait_unit runaway = classified("\x1b[?" + std::string(300, '1'), true);
    EXPECT_NE(wait_unit::answer, runaway.kind);
    EXPECT_NE(wait_unit::incomplete, runaway.kind);
}

TEST(wait_classifier, gives_keys_and_what_the_decoder_skips)
{
    struct {
        std::string bytes;
        bool more_may_come;
        decltype(wait_unit::kind) kind;
        std::size_t length;
        short code;  // first code of the key
    } cases[] = {
        {"a", true, wait_unit::key, 1, 'a'},
        {"\x1b[A", true, wait_unit::key, 3, 0},
        {"\x1b[97;5u", true, wait_unit::key, 7, 1},
        {"\x1b", true, wait_unit::incomplete, 0, 0},
        {"\x1b", false, wait_unit::key, 1, 27},
        // ESC P may begin an answer until the terminal is quiet: then Alt+P.
        {"\x1bP", true, wait_unit::incomplete, 0, 0},
        {"\x1bP", false, wait_unit::key, 2, 0},
        // Escape typed right before an answer stays the Escape key.
        {"\x1b\x1b[?0u", true, wait_unit::key, 1, 27},
        {"\x1b\x1b[?64;1;2c", true, wait_unit::key, 1, 27},
        {"\x1b\x1b[>41;379;0c", true, wait_unit::key, 1, 27},
        {"\x1b\x1bP>|XTerm(379)\x1b\\", true, wait_unit::key, 1, 27},
        {"\xe2\x82\xac", true, wait_unit::skip, 3, 0},
        {"", true, wait_unit::incomplete, 0, 0},
    };
    for (const auto& c : cases) {
        wait_unit unit = classified(c.bytes, c.more_may_come);
        EXPECT_EQ(c.kind, unit.kind) << testing::PrintToString(c.bytes) << c.more_may_come;
        EXPECT_EQ(c.length, unit.length) << testing::PrintToString(c.bytes);
        if (c.kind == wait_unit::key && unit.kind == wait_unit::key) {
            terminal::key_code code = terminal::code_of(unit.press.which, unit.press.modifiers, unit.press.caps_lock);
            EXPECT_EQ(c.code, code.first) << testing::PrintToString(c.bytes);
        }
        if (c.kind == wait_unit::incomplete) {
            EXPECT_FALSE(unit.answer_started) << testing::PrintToString(c.bytes);
        }
    }
}

}  // namespace
