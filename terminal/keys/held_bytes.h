#pragma once

#include <cstddef>
#include <deque>
#include <span>
#include <string>
#include <vector>

namespace terminal {

// Every byte the key wait has read from the terminal and not yet handed on,
// in the order it arrived, however many: the line-mode bytes, the keys
// typed during the wait, and the terminal's answers among them.
//
// The line-mode bytes are keys typed before the wait, already in the
// terminal when it switches to the key mode (at its start, or again after
// a stop); the line mode has echoed them and translated their line ends.
// The wait says how many there are, and the next that many bytes received
// are known as line-mode bytes, whenever they are read.
class held_bytes {
public:
    // The next `count` bytes to arrive were taken by the line mode.
    void expect_line_mode(std::size_t count);
    void receive(std::span<const unsigned char> bytes);

    std::span<const unsigned char> held() const;
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }

    void drop_front(std::size_t count);
    // Hands over what is held, in order, in runs that the line mode took
    // or did not, and holds nothing more.
    struct run {
        bool line_mode;
        std::string bytes;
    };
    std::vector<run> take_all();

private:
    struct extent {
        bool line_mode;
        std::size_t size;
    };
    void append(bool line_mode, std::span<const unsigned char> bytes);

    std::string bytes_;
    std::deque<extent> extents_;       // bytes_ in runs, from the first
    std::size_t line_mode_ahead_ = 0;  // still in the terminal, not yet received
};

}  // namespace terminal
