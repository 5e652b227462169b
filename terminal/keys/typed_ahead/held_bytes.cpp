/*
 * Keeps received bytes in one string and, beside it, a list of runs telling how each stretch
 * arrived. Appending extends the last run or starts another, while taking from the front advances
 * an index into each and shrinks the first run left. The sizes of the runs left therefore add up
 * to the bytes held.
 */
#include "terminal/keys/typed_ahead/held_bytes.h"

#include <algorithm>

#include "terminal/bytes.h"

namespace terminal {

// Replaces a count still outstanding rather than adding to it.
void held_bytes::expect_line_mode(std::size_t count)
{
    line_mode_ahead_ = count;
}

void held_bytes::receive(std::span<const unsigned char> bytes)
{
    // The line-mode bytes are the first the terminal gives after a switch.
    std::size_t line_mode = std::min(bytes.size(), line_mode_ahead_);
    line_mode_ahead_ -= line_mode;
    append(true, false, bytes.first(line_mode));
    append(false, false, bytes.subspan(line_mode));
}

void held_bytes::receive_shown_line(std::span<const unsigned char> bytes)
{
    append(true, true, bytes);
}

void held_bytes::append(bool line_mode, bool shown, std::span<const unsigned char> bytes)
{
    if (bytes.empty())
        return;
    // The first test keeps back() from being called when no run is left.
    if (extents_.size() == first_extent_ || extents_.back().line_mode != line_mode || extents_.back().shown != shown)
        extents_.push_back({line_mode, shown, 0});
    extents_.back().size += bytes.size();
    bytes_ += text_of(bytes);
}

// The view points into bytes_, so a later append, drop or clear can invalidate it.
std::span<const unsigned char> held_bytes::held() const
{
    return bytes_of(bytes_).subspan(start_);
}

held_bytes::run held_bytes::front() const
{
    return run_at(0);
}

held_bytes::run held_bytes::run_at(std::size_t offset) const
{
    std::size_t start = offset;
    for (std::size_t k = first_extent_; k < extents_.size(); k++) {
        // With runs of 3 and 5 bytes, offset 4 passes the first, becomes 1, and gives the second's
        // last 4 bytes.
        if (offset < extents_[k].size)
            return {extents_[k].line_mode, extents_[k].shown, held().subspan(start, extents_[k].size - offset)};
        offset -= extents_[k].size;
    }
    return {false, false, {}};
}

void held_bytes::drop_front(std::size_t count)
{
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
        // With 10 bytes stored, taking 4 moves nothing; one more makes 5 against 5, and the rest
        // moves down.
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
    // The count of late answers is left as it was.
    bytes_.clear();
    start_ = 0;
    extents_.clear();
    first_extent_ = 0;
    line_mode_ahead_ = 0;
}

}  // namespace terminal
