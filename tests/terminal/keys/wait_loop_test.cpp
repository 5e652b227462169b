// The wait's loop over a scripted terminal on a clock of its own: answers
// are dropped, keys decide, and what only begins like an answer cannot
// hold the wait past the time a terminal has to answer.
#include "terminal/keys/wait_loop.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "terminal/bytes.h"
#include "terminal/keys/key_decoder.h"
#include "terminal/keys/line_discipline.h"

namespace {

using namespace std::chrono_literals;

// Sends `first` at once, then `each` every `gap`, for ever; a read takes
// what is due, or waits its timeout out.
class trickling_terminal final : public terminal::byte_source {
public:
    trickling_terminal(std::string first, std::string each, clock::duration gap)
        : first_(std::move(first)), each_(std::move(each)), gap_(gap)
    {
    }

    arrival read(terminal::held_bytes& into, int timeout_ms) override
    {
        reads_++;
        if (!first_.empty()) {
            receive(into, first_);
            first_.clear();
            return arrival::bytes;
        }
        if (each_.empty() || (timeout_ms >= 0 && std::chrono::milliseconds(timeout_ms) < gap_)) {
            if (timeout_ms < 0)
                return arrival::failed;
            time_ += std::chrono::milliseconds(timeout_ms);
            return arrival::quiet;
        }
        time_ += gap_;
        receive(into, each_);
        return arrival::bytes;
    }
    clock::time_point now() const override { return time_; }
    int reads() const { return reads_; }

private:
    void receive(terminal::held_bytes& into, const std::string& bytes)
    {
        into.receive(terminal::bytes_of(bytes));
    }

    std::string first_, each_;
    clock::duration gap_;
    clock::time_point time_{};
    int reads_ = 0;
};

std::string held_text(const terminal::held_bytes& bytes)
{
    return std::string(bytes.held().begin(), bytes.held().end());
}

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
        trickling_terminal tty(c.first, c.each, c.gap);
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
    trickling_terminal tty("\x1bP1", "", 0ms);
    terminal::held_bytes held;
    terminal::key_code code = terminal::wait_for_key(tty, held, {0x7f});
    EXPECT_EQ(0, code.first);  // Alt+Shift+P
    EXPECT_EQ(25, code.second);
    EXPECT_EQ("1", held_text(held)) << "the key after it is kept";
    EXPECT_EQ(1, tty.reads()) << "waited for more";
}

TEST(wait_loop, drops_the_answers_around_the_key)
{
    trickling_terminal tty("\x1b[?62;c\x1bP>|XTerm(379)\x1b\\7\x1b[?0u8", "", 0ms);
    terminal::held_bytes held;
    EXPECT_EQ('7', terminal::wait_for_key(tty, held, {0x7f}).first);
    terminal::typed_lines typed = terminal::take_spare_keys(held, false, {0x7f}, {});
    EXPECT_EQ(std::vector<std::string>{"8"}, typed.reads);
}

// A terminal whose bytes come in the instant the key mode is left, after
// the switch back's last look: the line mode then holds them, raw, and
// hands them on as one read; the switch back must take them, or they would
// reach the next prompt untranslated and unechoed.
class switching_terminal final : public terminal::terminal_port {
public:
    arrival read(terminal::held_bytes& into, int) override
    {
        if (waiting_.empty())
            return arrival::quiet;
        into.receive(terminal::bytes_of(waiting_));
        waiting_.clear();
        return arrival::bytes;
    }
    clock::time_point now() const override { return {}; }
    void write(std::string_view) override {}
    std::size_t pending() override { return waiting_.size(); }
    bool lost() const override { return false; }
    bool restore() override
    {
        waiting_ = "Ana\r";  // arrived while the mode changed
        return true;
    }

private:
    std::string waiting_;
};

TEST(switch_back, takes_what_came_in_the_instant_of_the_switch)
{
    switching_terminal tty;
    terminal::held_bytes held;
    EXPECT_TRUE(terminal::switch_back(tty, held));
    EXPECT_EQ("Ana\r", held_text(held));
}

}  // namespace
