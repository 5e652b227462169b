#include "terminal/keys/wait_bytes.h"

#include <algorithm>

namespace terminal {

void wait_bytes::expect_line_mode(std::size_t count)
{
    line_mode_ahead_ = count;
}

void wait_bytes::receive(std::span<const unsigned char> bytes)
{
    std::size_t line_mode = std::min(bytes.size(), line_mode_ahead_);
    line_mode_ahead_ -= line_mode;
    // The line-mode bytes are the first the terminal gives in a wait, so
    // they are held from the front.
    if (line_mode_held_ == bytes_.size())
        line_mode_held_ += line_mode;
    bytes_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    received_ += bytes.size();
}

std::span<const unsigned char> wait_bytes::held() const
{
    return {reinterpret_cast<const unsigned char*>(bytes_.data()), bytes_.size()};
}

void wait_bytes::drop_front(std::size_t count)
{
    count = std::min(count, bytes_.size());
    bytes_.erase(0, count);
    line_mode_held_ -= std::min(count, line_mode_held_);
}

wait_bytes::parts wait_bytes::take_all()
{
    parts taken{bytes_.substr(0, line_mode_held_), bytes_.substr(line_mode_held_)};
    bytes_.clear();
    line_mode_held_ = 0;
    line_mode_ahead_ = 0;
    return taken;
}

}  // namespace terminal
