#pragma once

#include "terminal/keys/wait_bytes.h"

namespace terminal {

// Where a key wait's bytes come from: the terminal device, or a script.
class byte_source {
public:
    enum class arrival { bytes, quiet, failed };
    // Adds to `into` whatever arrives within `timeout_ms` (-1: as long as
    // it takes): bytes, nothing (quiet), or failed when it cannot be read.
    virtual arrival read(wait_bytes& into, int timeout_ms) = 0;

protected:
    ~byte_source() = default;
};

}  // namespace terminal
