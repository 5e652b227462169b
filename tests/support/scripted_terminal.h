#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "terminal/bytes.h"
#include "terminal/keys/typed_ahead/held_bytes.h"
#include "terminal/keys/wait/terminal_port.h"

namespace testing_support {

// A terminal played from a script, for the key wait's steps, on a clock of
// its own that only its reads move: the pieces it sends and when each
// arrives, the reply it gives to each thing written to it (a query round),
// the bytes that come in the instant of the switch back, and the moment a
// read or the switch back fails. Each read takes one piece. It records
// what is written to it, and every byte read from it.
class scripted_terminal : public terminal::terminal_port {
public:
    // `bytes` arrive at `at` on the terminal's clock, which starts at 0; a
    // piece comes after those sent before it, however early it is due.
    scripted_terminal& send(std::string bytes, clock::duration at = {})
    {
        pieces_.push_back({std::move(bytes), clock::time_point(at), false});
        return *this;
    }
    // The same, after a quiet read: the next read that has a timeout waits
    // it out and gets nothing first.
    scripted_terminal& send_after_a_quiet_read(std::string bytes)
    {
        pieces_.push_back({std::move(bytes), {}, true});
        return *this;
    }
    // Once the pieces are all read, `bytes` every `gap` from the last, for
    // ever.
    scripted_terminal& trickle(std::string bytes, clock::duration gap)
    {
        trickle_ = std::move(bytes);
        trickle_gap_ = gap;
        return *this;
    }
    // The n-th write is answered at once by the n-th reply, while there
    // are replies.
    scripted_terminal& reply_to_writes(std::vector<std::string> replies)
    {
        replies_ = std::move(replies);
        return *this;
    }
    // Arrive while the mode is switched back, after the wait's last look.
    scripted_terminal& send_on_restore(std::string bytes)
    {
        on_restore_ = std::move(bytes);
        return *this;
    }
    // How long a read that gets bytes takes (none unless said).
    scripted_terminal& reads_take(clock::duration each)
    {
        read_time_ = each;
        return *this;
    }
    // The n-th read, counting from 1, fails.
    scripted_terminal& fail_read(int n)
    {
        failing_read_ = n;
        return *this;
    }
    scripted_terminal& fail_restore()
    {
        restore_fails_ = true;
        return *this;
    }
    // The terminal is the wait's no more (another job took it after a stop).
    scripted_terminal& lose()
    {
        lost_ = true;
        return *this;
    }

    // A read that would wait as long as it takes for a terminal with
    // nothing left to send fails: no test could end it.
    arrival read(terminal::held_bytes& into, int timeout_ms) override
    {
        if (++reads_ == failing_read_)
            return arrival::failed;
        if (pieces_.empty() && !trickle_.empty()) {
            last_due_ += trickle_gap_;
            pieces_.push_back({trickle_, last_due_, false});
        }
        auto timeout = std::chrono::milliseconds(timeout_ms);
        if (pieces_.empty() || (timeout_ms >= 0 && (pieces_.front().after_a_quiet_read ||
                                                    pieces_.front().due > now_ + timeout))) {
            if (timeout_ms < 0)
                return arrival::failed;
            if (!pieces_.empty())
                pieces_.front().after_a_quiet_read = false;
            now_ += timeout;
            return arrival::quiet;
        }
        piece next = std::move(pieces_.front());
        pieces_.pop_front();
        last_due_ = std::max(now_, next.due);
        now_ = last_due_ + read_time_;
        sent_ += next.bytes;
        into.receive(terminal::bytes_of(next.bytes));
        return arrival::bytes;
    }
    clock::time_point now() const override { return now_; }
    void write(std::string_view text) override
    {
        written_ += text;
        if (writes_ < replies_.size())
            pieces_.push_back({replies_[writes_], now_, false});
        writes_++;
    }
    std::size_t pending() override
    {
        bool due = !pieces_.empty() && !pieces_.front().after_a_quiet_read && pieces_.front().due <= now_;
        return due ? pieces_.front().bytes.size() : 0;
    }
    bool lost() const override { return lost_; }
    bool restore() override
    {
        restores_++;
        if (restore_fails_)
            return false;
        if (!on_restore_.empty())
            pieces_.push_front({std::exchange(on_restore_, ""), now_, false});
        return true;
    }

    const std::string& written() const { return written_; }
    const std::string& sent() const { return sent_; }
    int reads() const { return reads_; }
    int restores() const { return restores_; }

private:
    struct piece {
        std::string bytes;
        clock::time_point due;
        bool after_a_quiet_read;
    };

    std::deque<piece> pieces_;
    std::string trickle_;
    clock::duration trickle_gap_{};
    std::vector<std::string> replies_;
    std::size_t writes_ = 0;
    std::string on_restore_;
    clock::duration read_time_{};
    int failing_read_ = 0;
    bool restore_fails_ = false;
    bool lost_ = false;
    clock::time_point now_{};
    clock::time_point last_due_{};
    std::string written_;
    std::string sent_;
    int reads_ = 0;
    int restores_ = 0;
};

}  // namespace testing_support
