#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace terminal {

// Every byte the key wait has read from the terminal and not yet handed on,
// in the order it arrived, however many: keys typed ahead of the wait or
// during it, and the terminal's answers among them.
//
// Keys typed before the wait are already in the terminal when it begins;
// the line mode has echoed them and translated their line ends. The wait
// says how many there are, and the first that many bytes received are
// known as line-mode bytes, whenever they are read: at once, or only after
// the switch back.
class wait_bytes {
public:
    // The next `count` bytes to arrive were taken by the line mode.
    void expect_line_mode(std::size_t count);
    void receive(std::span<const unsigned char> bytes);

    std::span<const unsigned char> held() const;
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    // How many held bytes, from the first, the line mode took.
    std::size_t line_mode_held() const { return line_mode_held_; }
    // Every byte received since the run began.
    std::size_t received() const { return received_; }

    void drop_front(std::size_t count);
    // Hands over what is held, line-mode bytes and the rest apart, and
    // holds nothing more.
    struct parts {
        std::string line_mode;
        std::string rest;
    };
    parts take_all();

private:
    std::string bytes_;
    std::size_t line_mode_held_ = 0;
    std::size_t line_mode_ahead_ = 0;  // still in the terminal, not yet received
    std::size_t received_ = 0;
};

}  // namespace terminal
