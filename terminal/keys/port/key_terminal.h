#pragma once

#include <memory>
#include <optional>
#include <string>

#include "terminal/keys/wait/key_query.h"
#include "terminal/keys/decoding/key_table.h"
#include "terminal/keys/typed_ahead/spare_keys.h"
#include "terminal/keys/wait/terminal_port.h"

namespace terminal {

class key_terminal;

// What a run keeps from one key wait to the next, from the first wait until
// the program ends: the keys read and not used (for the readers of
// standard input, or the next wait, with answers among them still to
// drop), what the query round found (the terminal is asked once per run),
// until when answers it did not give in time are still awaited, the
// extended code of a key whose code is 0, for the next getch, whether a
// terminal that is there could not be opened, switched, read, given back
// or shown the keys typed (told on standard error when it happened), after
// which no wait takes it again, and the terminal itself while a wait
// leaves it held in the key mode for the readers.
struct kept_between_waits {
    spare_keys spare;
    std::optional<report_switches> reports;
    byte_source::clock::time_point late_answers_due{};
    int second_code = -1;
    bool failed = false;
    std::unique_ptr<key_terminal> held;
};

// The terminal (the console on Windows) in the key mode: the one object
// that owns the device, the mode found, the switch to the key mode and the
// switch back, going through the states of key_terminal_state.h.
// Constructing it switches the key mode on; settle, or the destructor,
// puts back exactly what was found, on every way out. What fails with a
// terminal that is there is told on standard error as it happens. Each
// platform has its own (key_terminal_posix.cpp, key_terminal_windows.cpp).
//
// A wait that leaves spare keys which begin a line and do not end it
// keeps the terminal in the key mode until that line's Enter, the program
// editing and echoing it as the line mode would: handed back to the line
// mode, the keys could not be taken back into a line to edit (that is what
// TIOCSTI did, which is unsafe, and refused by newer kernels), and the line
// mode, switched on with bytes pending, takes them as one finished line,
// out of reach of the Backspace typed after them. So too while answers the
// wait asked for are late, which in the key mode are dropped unseen, and
// in the line mode would be echoed and read as typed. At the line's end,
// or once the answers are in (or given up), the line mode is back for the
// prompts after, with its own signals, job control and end of file.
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
    // those reports on, and settle off again.
    void find_key_reports();
    key_reports reports() const;
    std::string terminal_name() const;
    // The next key with a code; {-1, -1} when the terminal cannot be read.
    key_code next_key();
    // The wait, or a reader's line, is over: takes the spare keys still
    // arriving into the keys kept, switches the key reports off, and puts
    // the mode back, unless the readers are to go on typing a line the
    // keys began, or answers are still to come: then it stays in the key
    // mode for them (held). False when the mode could not be put back.
    bool settle();
    bool held() const;
    // For a reader going on with a line: what the terminal sends within
    // `timeout_ms` (-1: as long as it takes), into the spare keys.
    byte_source::arrival read_on(int timeout_ms);
    // The mode found back now, as the program ends; false when it could not
    // be.
    bool give_back();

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
void act_on(kept_between_waits& kept, const spare_keys::typed& typed);

}  // namespace terminal
