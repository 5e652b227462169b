#include "terminal/keys/held_bytes.h"

#include <algorithm>

#include "terminal/bytes.h"

namespace terminal {

void held_bytes::expect_line_mode(std::size_t count)
{
    line_mode_ahead_ = count;
}

void held_bytes::receive(std::span<const unsigned char> bytes)
{
    // The line-mode bytes are the first the terminal gives after a switch.
    std::size_t line_mode = std::min(bytes.size(), line_mode_ahead_);
    line_mode_ahead_ -= line_mode;
    append(true, bytes.first(line_mode));
    append(false, bytes.subspan(line_mode));
}

void held_bytes::append(bool line_mode, std::span<const unsigned char> bytes)
{
    if (bytes.empty())
        return;
    if (extents_.empty() || extents_.back().line_mode != line_mode)
        extents_.push_back({line_mode, 0});
    extents_.back().size += bytes.size();
    bytes_ += text_of(bytes);
}

std::span<const unsigned char> held_bytes::held() const
{
    return bytes_of(bytes_);
}

void held_bytes::drop_front(std::size_t count)
{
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

std::vector<held_bytes::run> held_bytes::take_all()
{
    std::vector<run> runs;
    std::size_t at = 0;
    for (const extent& e : extents_) {
        runs.push_back({e.line_mode, bytes_.substr(at, e.size)});
        at += e.size;
    }
    bytes_.clear();
    extents_.clear();
    line_mode_ahead_ = 0;
    return runs;
}

}  // namespace terminal
