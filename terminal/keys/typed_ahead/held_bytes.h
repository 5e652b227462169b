#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace terminal {

// Every byte the key wait has read from the terminal and no one has taken
// yet, in the order it arrived, however many: the line-mode bytes, the keys
// typed during the wait, and the terminal's answers among them.
//
// The line-mode bytes are keys typed before the wait, already in the
// terminal when it switches to the key mode (at its start, or again after
// a stop); the line mode has echoed them where they were typed, and
// translated and edited them. The wait says how many there are, and the
// next that many bytes received are known as line-mode bytes, whenever
// they are read. A line the line mode took whole in the instant the wait
// gave it back, echoed at the prompt it was typed at, is one too, and
// known as shown.
//
// Taking from the front costs only what is taken, so that a paste of any
// size is taken in time in proportion to it; nothing is allocated before
// the first byte arrives.
class held_bytes {
public:
    // The next `count` bytes to arrive were taken by the line mode.
    void expect_line_mode(std::size_t count);
    void receive(std::span<const unsigned char> bytes);
    // A line the line mode took and showed where it is to be read.
    void receive_shown_line(std::span<const unsigned char> bytes);

    std::span<const unsigned char> held() const;
    std::size_t size() const { return bytes_.size() - start_; }
    // The same with the line-mode bytes still in the terminal, which come
    // before anything else it sends: where what it sends from now on begins.
    std::size_t size_with_line_mode_ahead() const { return size() + line_mode_ahead_; }
    bool empty() const { return size() == 0; }

    // The first run: bytes that the line mode took (shown where they are to
    // be read, or not), or that it did not, up to the first byte of
    // another kind.
    struct run {
        bool line_mode;
        bool shown;
        std::span<const unsigned char> bytes;
    };
    run front() const;
    // The same of the run that the byte at `offset` from the front is in,
    // from that byte on.
    run run_at(std::size_t offset) const;
    void drop_front(std::size_t count);
    // Holds nothing more, and expects no line-mode bytes.
    void clear();

    // Answers the terminal was asked for and has not given within the time
    // to answer: still to come among the bytes, each ended by its primary
    // attributes, and dropped as they come.
    void await_late_answers() { late_answers_++; }
    void late_answers_came() { late_answers_ = late_answers_ > 0 ? late_answers_ - 1 : 0; }
    bool awaits_late_answers() const { return late_answers_ > 0; }

private:
    struct extent {
        bool line_mode;
        bool shown;
        std::size_t size;
    };
    void append(bool line_mode, bool shown, std::span<const unsigned char> bytes);

    std::string bytes_;
    std::size_t start_ = 0;            // bytes_ before it are taken
    std::vector<extent> extents_;      // bytes_ from start_ in runs, from the first
    std::size_t first_extent_ = 0;     // extents_ before it are taken
    std::size_t line_mode_ahead_ = 0;  // still in the terminal, not yet received
    int late_answers_ = 0;
};

}  // namespace terminal
