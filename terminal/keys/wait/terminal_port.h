#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

#include "terminal/keys/typed_ahead/held_bytes.h"

namespace terminal {

// Where a key wait's bytes come from: the terminal device, or a script.
class byte_source {
public:
    using clock = std::chrono::steady_clock;
    enum class arrival { bytes, quiet, failed };
    // Adds to `into` whatever arrives within `timeout_ms` (-1: as long as
    // it takes): bytes, nothing (quiet), or failed when it cannot be read.
    virtual arrival read(held_bytes& into, int timeout_ms) = 0;
    // The time the source's timeouts are measured in.
    virtual clock::time_point now() const = 0;

    // The milliseconds left until `deadline`, none once it has passed.
    int milliseconds_until(clock::time_point deadline) const { return milliseconds_between(now(), deadline); }
    static int milliseconds_between(clock::time_point from, clock::time_point deadline)
    {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - from).count();
        return left > 0 ? static_cast<int>(left) : 0;
    }

protected:
    ~byte_source() = default;
};

// The terminal in the key mode, as the key wait's steps see it: the bytes
// it sends, and what the steps do to it. The program's is the terminal
// device (key_terminal_posix.cpp); the fuzz target's is a script.
class terminal_port : public byte_source {
public:
    virtual void write(std::string_view text) = 0;
    // How many bytes the terminal holds that have not been read.
    virtual std::size_t pending() = 0;
    // The wait holds the terminal no more, not to be read: a stop put the
    // mode found back and the key mode could not be switched on again (the
    // terminal belongs to another job), or the wait failed.
    virtual bool lost() const = 0;
    // Switches back to exactly the mode found, the key reports off; false
    // when that could not be done.
    virtual bool restore() = 0;

protected:
    ~terminal_port() = default;
};

}  // namespace terminal
