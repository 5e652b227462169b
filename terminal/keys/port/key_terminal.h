#pragma once

#include <memory>
#include <optional>
#include <string>

#include "terminal/keys/decoding/key_table.h"
#include "terminal/keys/typed_ahead/spare_keys.h"
#include "terminal/keys/wait/key_query.h"
#include "terminal/keys/wait/terminal_port.h"

namespace terminal {

// The terminal (the console on Windows) in the key mode: the one object
// that owns the device, the mode found, the switch to the key mode and the
// switch back, going through the states of key_terminal_state.h.
// Constructing it switches the key mode on; give_back, or the destructor,
// puts back exactly what was found, on every way out. What fails with a
// terminal that is there is told on standard error as it happens, and no
// later wait takes it (terminal_failed). Each platform has its own
// (key_terminal_posix.cpp, key_terminal_windows.cpp). What the keys it
// reads go to, and when it stays in the key mode for the readers, the wait
// decides (key_wait.cpp).
class key_terminal {
public:
    // Reads into `spare`, the keys that wait for whoever takes them.
    explicit key_terminal(spare_keys& spare);
    ~key_terminal();
    key_terminal(const key_terminal&) = delete;
    key_terminal& operator=(const key_terminal&) = delete;

    // Held for the wait: there is a terminal, it was switched (a stop may
    // have put the mode found back, to be switched again at the next read),
    // and it has not been given back. Nothing was changed when there was
    // none to switch.
    explicit operator bool() const;
    // The query round: how the terminal reports keys; none when it cannot
    // be asked now (a stop put the mode found back).
    std::optional<report_switches> ask_for_key_reports();
    // The next key with a code, `reports` switched on for it first (and
    // off again by keep and give_back); {-1, -1} when the terminal cannot
    // be read.
    key_code next_key(const report_switches& reports);
    // What the readers are to make of the keys it read: its line mode, and
    // how the keys were sent.
    spare_keys::terminal_found as_found() const;

    // The way out of a wait, or of a reader's line: first the key reports
    // are switched off and the spare keys the terminal still sends taken
    // (true when it was asked to answer for the switch, and its answer is
    // still to come); then it is kept in the key mode for the readers, or
    // given back to the mode it was found in. False when that could not be
    // done.
    bool take_what_keeps_coming();
    bool keep();
    bool give_back();
    // Kept for the readers, not yet given back.
    bool kept() const;
    // The mode found back as the program ends, and nothing more read: what
    // the terminal holds is left for whoever reads it next (the shell).
    // False when that could not be done.
    bool release();
    // For a reader going on with a line: what the terminal sends within
    // `timeout_ms` (-1: as long as it takes), into the spare keys.
    byte_source::arrival read_on(int timeout_ms);

    // A terminal that is there could not be opened, switched, read, given
    // back or shown the keys typed, in this run: told on standard error
    // when it happened, after which no wait takes it again.
    static bool failed();

private:
    struct device;
    std::unique_ptr<device> device_;
};

// What the key wait switched on, switched off at once, with calls that are
// safe where nothing else is (a signal handler, memory run out); nothing
// when no wait holds the terminal.
void give_back_the_terminal_at_once() noexcept;

// What a reader of standard input takes of the spare keys, done as the line
// mode did it when they were typed at its prompt: the echo shown on the
// terminal (by the job in the foreground alone: a background job writes
// nothing there), and the signal of a signal character sent. A terminal
// that cannot be shown them is told, and no wait takes it again; nothing
// read is lost.
void act_on(const spare_keys::typed& typed);

}  // namespace terminal
