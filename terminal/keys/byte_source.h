#pragma once

#include <chrono>

#include "terminal/keys/wait_bytes.h"

namespace terminal {

// Where a key wait's bytes come from: the terminal device, or a script.
class byte_source {
public:
    using clock = std::chrono::steady_clock;
    enum class arrival { bytes, quiet, failed };
    // Adds to `into` whatever arrives within `timeout_ms` (-1: as long as
    // it takes): bytes, nothing (quiet), or failed when it cannot be read.
    virtual arrival read(wait_bytes& into, int timeout_ms) = 0;
    // The time the source's timeouts are measured in.
    virtual clock::time_point now() const = 0;

protected:
    ~byte_source() = default;
};

// The milliseconds left until `deadline`, none once it has passed.
inline int milliseconds_until(byte_source::clock::time_point deadline, const byte_source& source)
{
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - source.now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace terminal
