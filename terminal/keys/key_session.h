#pragma once

#include <memory>
#include <string>

#include "terminal/keys/key_reports.h"
#include "terminal/keys/key_table.h"

namespace terminal {

class line_source;

// The terminal (the console on Windows) in the key mode for one wait.
// Constructing it switches the key mode on; closing or destroying it puts
// back exactly what was found, on every way out. Each platform has its own
// (key_session_posix.cpp, key_session_windows.cpp).
class key_session {
public:
    key_session();
    ~key_session();
    key_session(const key_session&) = delete;
    key_session& operator=(const key_session&) = delete;

    // There is a terminal, its mode was switched, and the session is not
    // closed yet; nothing was changed when there was none to switch.
    explicit operator bool() const;
    // The query round: asks the terminal how it reports keys, once per
    // run (a later session takes what the first found). next_key switches
    // those reports on, and the switch back off again.
    void find_key_reports();
    key_reports reports() const;
    std::string terminal_name() const;
    // The next key with a code; {-1, -1} when the terminal cannot be read.
    key_code next_key();
    // Puts the terminal back now, taking the spare keys still arriving;
    // false when its mode could not be put back.
    bool close();
    // After close: the spare keys to `to`, as if typed at its prompt, when
    // it reads the terminal; else they stay for the next session.
    void hand_on(line_source& to);

private:
    struct platform;
    std::unique_ptr<platform> platform_;
};

}  // namespace terminal
