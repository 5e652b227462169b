#pragma once

#include <memory>
#include <optional>
#include <string>

#include "terminal/keys/held_bytes.h"
#include "terminal/keys/key_query.h"
#include "terminal/keys/key_table.h"

namespace terminal {

class line_source;

// What a run keeps from one key wait to the next, from the first wait until
// the program ends: the bytes read and not handed on (keys kept for the
// next wait, answers still to drop), what the query round found (the
// terminal is asked once per run), the extended code of a key whose code
// is 0, for the next getch, and whether a terminal that is there could not
// be opened, switched, read or given back (told on standard error when it
// happened), after which no wait takes it again.
struct kept_between_waits {
    held_bytes held;
    std::optional<report_switches> reports;
    int second_code = -1;
    bool failed = false;
};

// The terminal (the console on Windows) in the key mode, for one wait: the
// one object that owns the device, the mode found, the switch to the key
// mode and the switch back, going through the states of
// key_terminal_state.h. Constructing it switches the key mode on;
// put_back, or the destructor, puts back exactly what was found, on every
// way out. What fails with a terminal that is there is told on standard
// error as it happens. Each platform has its own (key_terminal_posix.cpp,
// key_terminal_windows.cpp).
class key_terminal {
public:
    explicit key_terminal(kept_between_waits& kept);
    ~key_terminal();
    key_terminal(const key_terminal&) = delete;
    key_terminal& operator=(const key_terminal&) = delete;

    // In the key mode: there is a terminal, it was switched, and it has not
    // been put back yet. Nothing was changed when there was none to switch.
    explicit operator bool() const;
    // The query round: asks the terminal how it reports keys, once per
    // run (a later wait takes what the first found). next_key switches
    // those reports on, and the switch back off again.
    void find_key_reports();
    key_reports reports() const;
    std::string terminal_name() const;
    // The next key with a code; {-1, -1} when the terminal cannot be read.
    key_code next_key();
    // Puts the terminal back now, taking the spare keys still arriving;
    // false when its mode could not be put back. The destructor puts it
    // back too, on every way out, without the spare keys. `handing_on`:
    // hand_on comes next; where standard input is the terminal the spare
    // keys are then echoed before the mode goes back, so that the line
    // mode echoes a key typed after them after them (but for one typed in
    // the instant of the switch itself, echoed at the hand-on).
    bool put_back(bool handing_on = false);
    // After put_back: the spare keys to `to`, as if typed at its prompt,
    // when it reads the terminal; else they stay for the next wait.
    void hand_on(line_source& to);

private:
    struct device;
    std::unique_ptr<device> device_;
};

}  // namespace terminal
