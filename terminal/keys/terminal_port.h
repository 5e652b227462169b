#pragma once

#include <cstddef>
#include <string_view>

#include "terminal/keys/byte_source.h"

namespace terminal {

// The terminal in the key mode, as the key wait's steps see it: the bytes
// it sends, and what the steps do to it. The program's is the terminal
// device (key_session_posix.cpp); the fuzz target's is a script.
class terminal_port : public byte_source {
public:
    virtual void write(std::string_view text) = 0;
    // Sends `on`, and keeps `off` (text that outlives the session) to switch
    // the terminal's key reports off again on every way out of the key mode.
    virtual void switch_key_reports(const char* on, const char* off) = 0;
    // How many bytes the terminal holds that have not been read.
    virtual std::size_t pending() = 0;
    // The key mode is on. A stop puts the mode found back; a job that could
    // not switch the key mode on again has lost the terminal.
    virtual bool in_key_mode() const = 0;
    // Switches back to exactly the mode found, the key reports off; false
    // when that could not be done.
    virtual bool leave_key_mode() = 0;

protected:
    ~terminal_port() = default;
};

}  // namespace terminal
