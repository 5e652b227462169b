#pragma once

#include <optional>
#include <string>

#include "terminal/keys/typed_ahead/held_bytes.h"
#include "terminal/keys/decoding/key_decoder.h"
#include "terminal/keys/decoding/key_table.h"
#include "terminal/keys/typed_ahead/line_discipline.h"
#include "terminal/keys/typed_ahead/plain_mode.h"

namespace terminal {

// The keys a wait read from the terminal and did not use (typed with the key
// that decided, or before the wait began), kept as they were read: the
// runs the line mode took as it took them, the rest as the terminal sent
// it, key reports and answers among them. Nothing is edited while they wait.
//
// They go to whichever needs them first. A reader of standard input, when
// standard input is the terminal the wait read, takes them a read at a time,
// edited only then as the line mode would have edited them typed at its
// prompt, so that they are shown, and their signal characters acted on, when
// a reader reaches them; a line they begin and do not end stays the
// reader's to go on typing, for as long as the terminal is held to read
// it. The next wait takes its key from the front of the lines no reader
// has begun, before it reads the terminal. Otherwise they stay for the
// next wait.
class spare_keys {
public:
    // What a wait reads the terminal into: after what earlier waits left.
    held_bytes& bytes() { return bytes_; }

    // What the wait found of the terminal the keys come from.
    struct terminal_found {
        line_discipline mode;  // its line mode, as it takes keys typed at a prompt
        decoder_setup setup;   // how what it sends is decoded
        bool reports_typed;    // its key reports were on: they stand for the characters they type
        bool for_the_readers;  // it is standard input, which the readers take from
    };
    void found(const terminal_found& terminal);
    // How the keys are decoded; the usual way until a wait has found the
    // terminal.
    decoder_setup setup() const;

    // The first key with a code, for a wait, taken with what comes before
    // it (answers, and keys without a code); none when the keys run out, or
    // what is left may still become a key with bytes yet to come.
    std::optional<key_code> take_key();

    // Where the terminal stands as a reader takes the keys.
    enum class terminal_is {
        sending,  // held to be read: a key cut short waits for its rest, a line begun for its end
        quiet,    // held, and quiet for as long as a key's rest takes: a key cut short is what came
        done,     // not held: nothing more comes, and a line begun is the last read
    };
    // What the line mode gives a reader of the keys, up to its next read: a
    // read, a signal character, or the end of the keys, whichever comes
    // first, with what the terminal shows of them, the first line begun at
    // `column` of the screen. None when there is nothing to take or show,
    // or nothing for the readers.
    struct typed {
        std::string echo;                           // what the terminal shows of the keys taken
        std::optional<typed_lines::signal> signal;  // a signal character, to send before going on
        std::optional<std::string> read;            // the read; an empty one is the end-of-input key
    };
    std::optional<typed> take_read(terminal_is terminal, int column);
    // The keys, edited, leave a line begun that has not ended, and a reader
    // is to go on typing it.
    bool end_inside_a_line() const;

    // Throws them all away.
    void discard();

private:
    held_bytes bytes_;
    std::optional<terminal_found> terminal_;
    std::optional<line_editor> editor_;  // of the line a reader has begun
};

// Takes `unit`, decoded at the front of `bytes`: the code of the key it is,
// when it is a key with a code.
std::optional<key_code> take_unit(held_bytes& bytes, const decoded& unit);

}  // namespace terminal
