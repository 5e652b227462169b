#include "terminal/keys/wait_classifier.h"

#include <string>

#include <gtest/gtest.h>

#include "terminal/keys/key_table.h"

namespace {

// The unit the bytes begin with, in words: "answer 12", "key 2 code 0",
// "skip 3", "awaiting an answer" or "awaiting more".
std::string classified(const std::string& bytes, bool more_may_come)
{
    auto data = reinterpret_cast<const unsigned char*>(bytes.data());
    terminal::wait_unit unit = terminal::classify(std::span(data, bytes.size()), more_may_come, {0x7f});
    return std::visit(
        [](const auto& u) -> std::string {
            using kind = std::decay_t<decltype(u)>;
            if constexpr (std::is_same_v<kind, terminal::answer_unit>)
                return "answer " + std::to_string(u.answer.length);
            else if constexpr (std::is_same_v<kind, terminal::key_unit>)
                return "key " + std::to_string(u.length) + " code " +
                       std::to_string(terminal::code_of(u.press.which, u.press.modifiers, u.press.caps_lock).first);
            else if constexpr (std::is_same_v<kind, terminal::skip_unit>)
                return "skip " + std::to_string(u.length);
            else
                return u.answer_started ? "awaiting an answer" : "awaiting more";
        },
        unit);
}

// Each is followed by a key, to show that it ends where it should.
TEST(wait_classifier, takes_every_answer_whole_and_never_as_a_key)
{
    for (std::string answer : {"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", "\x1b[>41;379;0c", "\x1bP>|XTerm(379)\x1b\\",
                               "\x1b[?0u", "\x1b[>4;0m", "\x1b[?1036;1$y"})
        EXPECT_EQ("answer " + std::to_string(answer.size()), classified(answer + "a", true)) << answer.substr(1);
}

// A cut answer is awaited for as long as an answer is (the wait's time
// runs from its first bytes); one whose end never comes is keys: Alt with
// [ or with Shift+P, or a sequence skipped.
TEST(wait_classifier, awaits_a_cut_answer_and_takes_it_for_keys_when_its_end_never_comes)
{
    struct {
        std::string start;
        const char* then;
    } cases[] = {
        {"\x1b[?64;1", "key 2 code 0"}, {"\x1b[>41;3", "key 2 code 0"},   {"\x1bP>", "key 2 code 0"},
        {"\x1bP>|XTe", "key 2 code 0"}, {"\x1b[?1036;1$", "skip 10"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ("awaiting an answer", classified(c.start, true)) << c.start.substr(1);
        EXPECT_EQ(c.then, classified(c.start, false)) << c.start.substr(1);
    }
}

// Only the answers to the wait's queries are answers, and none longer than
// any terminal gives: the rest are keys at once, however more may come.
TEST(wait_classifier, takes_what_no_query_asked_for_or_runs_on_for_keys)
{
    struct {
        const char* why;
        std::string bytes;
        const char* unit;
    } cases[] = {
        {"Alt+Shift+P and 1 in one packet", "\x1bP1", "key 2 code 0"},
        {"a report of settings nobody asked for", "\x1bP1$r0m\x1b\\", "key 2 code 0"},
        {"a version that never ends", "\x1bP>|" + std::string(300, 'x'), "key 2 code 0"},
        {"attributes that never end", "\x1b[?" + std::string(300, '1'), "skip 303"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.unit, classified(c.bytes, true)) << c.why;
}

TEST(wait_classifier, gives_keys_and_what_the_decoder_skips)
{
    struct {
        std::string bytes;
        bool more_may_come;
        const char* unit;
    } cases[] = {
        {"a", true, "key 1 code 97"},
        {"\x1b[A", true, "key 3 code 0"},
        {"\x1b[97;5u", true, "key 7 code 1"},
        {"\x1b", true, "awaiting more"},
        {"\x1b", false, "key 1 code 27"},
        // ESC P may begin an answer until the terminal is quiet: then Alt+P.
        {"\x1bP", true, "awaiting more"},
        {"\x1bP", false, "key 2 code 0"},
        // Escape typed right before an answer stays the Escape key.
        {"\x1b\x1b[?0u", true, "key 1 code 27"},
        {"\x1b\x1b[?64;1;2c", true, "key 1 code 27"},
        {"\x1b\x1b[>41;379;0c", true, "key 1 code 27"},
        {"\x1b\x1bP>|XTerm(379)\x1b\\", true, "key 1 code 27"},
        {"\xe2\x82\xac", true, "skip 3"},
        {"", true, "awaiting more"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.unit, classified(c.bytes, c.more_may_come)) << testing::PrintToString(c.bytes) << c.more_may_come;
}

}  // namespace
