/*
 * Keeps received bytes in one string, with a list of extents beside it marking which stretches the
 * line mode took. The extents' sizes add up to the string's length, so every change must touch
 * both.
 */
#include "terminal/keys/wait_bytes.h"

#include <algorithm>

namespace terminal {

void wait_bytes::expect_line_mode(std::size_t count)
{
    // Replaces a count not yet used up, rather than adding to it.
    line_mode_ahead_ = count;
}

void wait_bytes::receive(std::span<const unsigned char> bytes)
{
    // The line-mode bytes are the first the terminal gives after a switch.
    std::size_t line_mode = std::min(bytes.size(), line_mode_ahead_);
    // With 3 expected, a read of 5 splits into 3 and 2, and none are expected after it.
    line_mode_ahead_ -= line_mode;
    append(true, bytes.first(line_mode));
    append(false, bytes.subspan(line_mode));
}

void wait_bytes::append(bool line_mode, std::span<const unsigned char> bytes)
{
    if (bytes.empty())
        return;
    if (extents_.empty() || extents_.back().line_mode != line_mode)
        extents_.push_back({line_mode, 0});
    extents_.back().size += bytes.size();
    bytes_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::span<const unsigned char> wait_bytes::held() const
{
    // The view holds only until the bytes next change.
    return {reinterpret_cast<const unsigned char*>(bytes_.data()), bytes_.size()};
}

void wait_bytes::drop_front(std::size_t count)
{
    // Without this limit the loop would run past the last extent.
    count = std::min(count, bytes_.size());
    bytes_.erase(0, count);
    while (count > 0) {
        std::size_t from_first = std::min(count, extents_.front().size);
        extents_.front().size -= from_first;
        count -= from_first;
        if (extents_.front().size == 0)
            extents_.pop_front();
    }
}

std::vector<wait_bytes::run> wait_bytes::take_all()
{
    std::vector<run> runs;
    std::size_t at = 0;
    for (const extent& e : extents_) {
        runs.push_back({e.line_mode, bytes_.substr(at, e.size)});
        at += e.size;
    }
    bytes_.clear();
    extents_.clear();
    // Line-mode bytes still expected are forgotten too.
    line_mode_ahead_ = 0;
    return runs;
}

}  // namespace terminal
