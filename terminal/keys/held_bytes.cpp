/*
 * Queues the bytes read from the terminal until they are taken from the front, remembering which
 * of them are line-mode bytes. The bytes lie in one string and their kinds in a list of runs,
 * whose sizes add up to the bytes still held; receiving extends both at the back, dropping
 * shortens both at the front. The count of line-mode bytes must be announced before they are
 * received.
 */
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
    // With 3 expected and 2 received, 1 stays expected for the next call.
    line_mode_ahead_ -= line_mode;
    append(true, bytes.first(line_mode));
    append(false, bytes.subspan(line_mode));
}

void held_bytes::append(bool line_mode, std::span<const unsigned char> bytes)
{
    if (bytes.empty())
        return;
    // The test for no runs comes first, since back() needs one.
    if (extents_.size() == first_extent_ || extents_.back().line_mode != line_mode)
        extents_.push_back({line_mode, 0});
    extents_.back().size += bytes.size();
    bytes_ += text_of(bytes);
}

std::span<const unsigned char> held_bytes::held() const
{
    return bytes_of(bytes_).subspan(start_);
}

held_bytes::run held_bytes::front() const
{
    if (empty())
        return {false, {}};
    const extent& first = extents_[first_extent_];
    return {first.line_mode, held().first(first.size)};
}

void held_bytes::drop_front(std::size_t count)
{
    // Without this limit the loop would run past the last run.
    count = std::min(count, size());
    start_ += count;
    while (count > 0) {
        extent& first = extents_[first_extent_];
        std::size_t from_first = std::min(count, first.size);
        first.size -= from_first;
        count -= from_first;
        if (first.size == 0)
            first_extent_++;
    }
    // What is taken goes once it is as much as what is left, so that each
    // byte is moved at most once on average.
    if (start_ == bytes_.size()) {
        bytes_.clear();
        start_ = 0;
    } else if (start_ >= bytes_.size() - start_) {
        // Of 10 bytes, taking 4 moves nothing; taking a fifth moves the 5 left.
        bytes_.erase(0, start_);
        start_ = 0;
    }
    if (first_extent_ == extents_.size()) {
        extents_.clear();
        first_extent_ = 0;
    } else if (first_extent_ >= extents_.size() - first_extent_) {
        extents_.erase(extents_.begin(), extents_.begin() + static_cast<std::ptrdiff_t>(first_extent_));
        first_extent_ = 0;
    }
}

void held_bytes::clear()
{
    bytes_.clear();
    start_ = 0;
    extents_.clear();
    first_extent_ = 0;
    line_mode_ahead_ = 0;
}

}  // namespace terminal
