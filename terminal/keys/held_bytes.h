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
// a stop); the line mode has echoed them and translated their line ends.
// The wait says how many there are, and the next that many bytes received
// are known as line-mode bytes, whenever they are read.
//
// Taking from the front costs only what is taken, so that a paste of any
// size is taken in time in proportion to it; nothing is allocated before
// the first byte arrives.
class held_bytes {
public:
    // The next `count` bytes to arrive were taken by the line mode.
    void expect_line_mode(std::size_t count);
    void receive(std::span<const unsigned char> bytes);

    std::span<const unsigned char> held() const;
    std::size_t size() const { return bytes_.size() - start_; }
    bool empty() const { return size() == 0; }

    // The first run: bytes that the line mode took, or that it did not,
    // up to the first byte of the other kind.
    struct run {
        bool line_mode;
        std::span<const unsigned char> bytes;
    };
    run front() const;
    void drop_front(std::size_t count);
    // Holds nothing more, and expects no line-mode bytes.
    void clear();

private:
    struct extent {
        bool line_mode;
        std::size_t size;
    };
    void append(bool line_mode, std::span<const unsigned char> bytes);

    std::string bytes_;
    std::size_t start_ = 0;            // bytes_ before it are taken
    std::vector<extent> extents_;      // bytes_ from start_ in runs, from the first
    std::size_t first_extent_ = 0;     // extents_ before it are taken
    std::size_t line_mode_ahead_ = 0;  // still in the terminal, not yet received
};

}  // namespace terminal
