#include "terminal/input/line_source.h"

#include <cerrno>
#include <cstring>

#include "terminal/bytes.h"
#include "terminal/keys/typed_ahead/typed_ahead.h"
#include "terminal/output/output.h"

namespace terminal {

namespace {

// One read of the input at most: a line of a script, or a paste.
constexpr std::size_t chunk_size = 65536;

}  // namespace

line_source input{standard_input, cout};

bool line_source::fill()
{
    if (!reads_on(state_))
        return false;
    // Whatever the dialogue has written is out before the program may wait
    // for the operator's answer to it.
    if (tied_)
        tied_->flush();
    finish_discard();
    long got;
    if (ahead_ && ahead_->next(typed_)) {
        data_ = bytes_of(typed_).data();
        got = static_cast<long>(typed_.size());
    } else {
        if (chunk_.empty())
            chunk_.resize(chunk_size);
        data_ = chunk_.data();
        got = at_input_start_ ? read_first() : read_input(fd_, chunk_.data(), chunk_.size());
    }
    if (got < 0) {
        // Not the end of the input: what the operator or the script meant
        // to give is lost, and a script's caller must be able to tell.
        tell_failure("ler a entrada", std::strerror(errno), "; a entrada termina aqui.");
        drop_what_is_held();
        state_ = after(state_, input_event::read_failed);
        return false;
    }
    if (got == 0) {
        state_ = after(state_, interactive() ? input_event::end_key : input_event::ended);
        return false;
    }
    next_ = 0;
    size_ = static_cast<std::size_t>(got);
    return true;
}

// The first read of the input. A UTF-8 byte order mark that an editor put
// at the start of a file (Notepad did, many Windows tools still do) is no
// part of the first answer; a pipe may give its three bytes in more than one
// read.
long line_source::read_first()
{
    static constexpr unsigned char mark[] = {0xef, 0xbb, 0xbf};
    long got = read_input(fd_, chunk_.data(), chunk_.size());
    if (got <= 0)
        return got;
    at_input_start_ = false;
    auto size = static_cast<std::size_t>(got);
    while (size < sizeof mark && std::memcmp(chunk_.data(), mark, size) == 0) {
        // An end or an error here is met again by the next read.
        long more = read_input(fd_, chunk_.data() + size, chunk_.size() - size);
        if (more <= 0)
            break;
        size += static_cast<std::size_t>(more);
    }
    if (size < sizeof mark || std::memcmp(chunk_.data(), mark, sizeof mark) != 0)
        return static_cast<long>(size);
    size -= sizeof mark;
    if (size == 0)
        return read_input(fd_, chunk_.data(), chunk_.size());
    std::memmove(chunk_.data(), chunk_.data() + sizeof mark, size);
    return static_cast<long>(size);
}

int line_source::peek(reader who)
{
    if (who == reader::numbers && set_aside_next_ < set_aside_.size())
        return static_cast<unsigned char>(set_aside_[set_aside_next_]);
    if (next_ == size_ && !fill())
        return end_of_input;
    return data_[next_];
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

bool line_source::set_aside_rest_of_line()
{
    if (set_aside_next_ < set_aside_.size() || at_line_start_)
        return true;
    set_aside_.clear();
    set_aside_next_ = 0;
    set_aside_line_ = line_;
    bool kept = true;
    for (int byte = get(reader::lines); byte != end_of_input && byte != '\n'; byte = get(reader::lines)) {
        // White space only parts the numbers, however much of it there is.
        if (is_space(byte) && !set_aside_.empty() && set_aside_.back() == ' ')
            continue;
        if (set_aside_.size() < set_aside_capacity)
            set_aside_ += is_space(byte) ? ' ' : static_cast<char>(byte);
        else if (!is_space(byte))
            kept = false;
    }
    if (!kept) {
        set_aside_.clear();
        return false;
    }
    if (at_line_start_)
        set_aside_ += '\n';
    return true;
}

void line_source::begin_answer()
{
    state_ = after(state_, input_event::next_answer);
}

void line_source::discard()
{
    if (!interactive())
        return;
    set_aside_.clear();
    set_aside_next_ = 0;
    next_ = size_;
    if (ahead_)
        ahead_->discard();
    at_line_start_ = true;
    discard_terminal_input(fd_);
    state_ = after(state_, input_event::discarded);
}

void line_source::finish_discard()
{
    if (state_ != input_state::discarding)
        return;
    state_ = after(state_, input_event::quiet);
    discard_terminal_input_until_quiet(fd_, quiet_after_discard_ms);
}

void line_source::end()
{
    drop_what_is_held();
    state_ = after(state_, input_event::ended);
}

void line_source::drop_what_is_held()
{
    next_ = size_ = 0;
    set_aside_.clear();
    set_aside_next_ = 0;
}

bool line_source::interactive()
{
    if (interactive_ < 0)
        interactive_ = input_is_terminal(fd_) ? 1 : 0;
    return interactive_ == 1;
}

}  // namespace terminal
