#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <termios.h>

#include "terminal/keys/wait/key_query.h"

namespace terminal {

// The switch between the terminal's mode as found and the key mode, with
// the key reports: its state is the way back's (wait_signals_posix), the
// one copy of the mode found and of the reports' switch off, which the
// signal handlers put back too. It says whether the key mode is on, for
// them as for the wait.
class mode_switch {
public:
    // The terminal's mode as found now: false when it cannot be read (errno
    // says why).
    bool find(int tty);
    const termios& found() const;

    // The key mode on, the key reports too when they are on for the wait.
    // What the terminal holds when the line editing goes is what was typed
    // before: counted with the echo and the translation still on, it can
    // hold no byte that missed them; a byte arriving in the instant before
    // they go is then at worst echoed twice, never left untranslated. The
    // count, the line-mode bytes; none when the switch failed (errno says
    // why, the mode as the switch left it).
    std::optional<std::size_t> to_key_mode();
    // The key reports on for the keys from now on, or off again, the key
    // mode kept: false when they could not be written (errno says why).
    bool reports_on(const report_switches& reports);
    bool reports_off();
    bool reports_are_on() const { return !reports_.empty(); }

    // Back to exactly the mode found, the reports off: 0, or why not (the
    // terminal took part of the mode, not all of it: EIO).
    int to_found_mode();
    // The mode found set again, after a switch that did not reach the key
    // mode: 0, or why not.
    int undo();

private:
    std::string reports_;  // what switches them on, while they are on
};

}  // namespace terminal
