#include "terminal/input/line_source.h"

#include <cstring>

#include "terminal/output/output.h"

namespace terminal {

line_source input{standard_input};

bool line_source::fill()
{
    if (ended_ || end_key_)
        return false;
    // Whatever the dialogue has written is out before the program may wait
    // for the operator's answer to it.
    cout.flush();
    finish_discard();
    long got = read_input(fd_, chunk_.data(), chunk_.size());
    if (got == 0 && interactive()) {
        end_key_ = true;
        return false;
    }
    if (got <= 0) {
        // The end of a file, or an input that can no longer be read:
        // nothing more will come.
        ended_ = true;
        return false;
    }
    next_ = 0;
    size_ = static_cast<std::size_t>(got);
    return true;
}

int line_source::peek(reader who)
{
    if (who == reader::numbers && set_aside_next_ < set_aside_.size())
        return static_cast<unsigned char>(set_aside_[set_aside_next_]);
    if (next_ == size_ && !fill())
        return end_of_input;
    return chunk_[next_];
}

int line_source::get(reader who)
{
    if (who == reader::numbers && set_aside_next_ < set_aside_.size())
        return static_cast<unsigned char>(set_aside_[set_aside_next_++]);
    int byte = peek(reader::lines);
    if (byte == end_of_input)
        return byte;
    ++next_;
    at_line_start_ = byte == '\n';
    if (at_line_start_)
        ++line_;
    return byte;
}

long line_source::line_number(reader who) const
{
    return who == reader::numbers && set_aside_next_ < set_aside_.size() ? set_aside_line_ : line_;
}

void line_source::set_aside_rest_of_line()
{
    if (set_aside_next_ < set_aside_.size() || at_line_start_)
        return;
    set_aside_.clear();
    set_aside_next_ = 0;
    set_aside_line_ = line_;
    for (int byte = get(reader::lines); byte != end_of_input; byte = get(reader::lines)) {
        set_aside_ += static_cast<char>(byte);
        if (byte == '\n')
            break;
    }
}

void line_source::begin_answer()
{
    end_key_ = false;
}

void line_source::discard_typed_ahead()
{
    if (!interactive())
        return;
    set_aside_.clear();
    set_aside_next_ = 0;
    // A terminal hands over a line at a time, so what has been read holds at
    // most the rest of this line; the lines after it wait in the terminal.
    if (!at_line_start_) {
        while (next_ < size_ && chunk_[next_] != '\n')
            ++next_;
        if (next_ < size_)
            get(reader::lines);
    }
    at_line_start_ = true;
    discard_terminal_input(fd_);
    discarding_ = true;
}

void line_source::finish_discard()
{
    if (!discarding_)
        return;
    discarding_ = false;
    discard_terminal_input_until_quiet(fd_, quiet_after_discard_ms);
}

void line_source::type_ahead(const char* bytes, std::size_t size)
{
    std::memmove(chunk_.data(), chunk_.data() + next_, size_ - next_);
    size_ -= next_;
    next_ = 0;
    if (chunk_.size() < size_ + size)
        chunk_.resize(size_ + size);
    std::memcpy(chunk_.data() + size_, bytes, size);
    size_ += size;
}

void line_source::end()
{
    ended_ = true;
    next_ = size_ = 0;
}

bool line_source::interactive()
{
    if (interactive_ < 0)
        interactive_ = input_is_terminal(fd_) ? 1 : 0;
    return interactive_ == 1;
}

}  // namespace terminal
