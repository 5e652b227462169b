#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "terminal/input/input_state.h"

namespace terminal {

class output;
class typed_ahead;

inline constexpr int end_of_input = -1;

// What parts the numbers on a line; a line end among it.
inline bool is_space(int byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
}

// An input (standard input for the program), the one input both the number
// reader and the line reader take their lines from. Bytes are read only when
// a reader needs the next one, so a reader that stops inside a line never
// waits for the line after it. What it keeps is bounded, however long a line.
//
// A script that has ended (the end of a file or pipe, a read error, or a
// refused answer) stays ended. At a terminal the end-of-input key ends only
// the answer being read: the next answer reads the terminal again, since the
// operator is still there. A read error ends the input at a terminal too,
// and is told on standard error once.
class line_source {
public:
    explicit line_source(int fd) : fd_(fd) {}
    // An input known to be a terminal, or known not to be one.
    line_source(int fd, bool terminal) : fd_(fd), interactive_(terminal ? 1 : 0) {}
    // An input tied to `flushed`, as std::cin is to std::cout: what was
    // written there is out before every read, so that a prompt is there to
    // be seen before the program waits for its answer.
    line_source(int fd, output& flushed) : fd_(fd), tied_(&flushed) {}

    // The number reader takes what is left of a line it set aside before
    // the input; the line reader always takes the input's next line.
    enum class reader { numbers, lines };
    int peek(reader who);
    int get(reader who);
    // The line reader is about to take a fresh line: what is left of the
    // current one is set aside for the numbers, each run of white space in
    // it as one space. False when the rest holds more than
    // `set_aside_capacity` bytes even so: it is then consumed, not kept.
    bool set_aside_rest_of_line();
    // A reader starts on a new answer: an end-of-input key typed for an
    // earlier answer at the terminal is behind it.
    void begin_answer();
    // At a terminal, discards what the operator typed ahead: every byte
    // received and not taken (the line set aside, the rest of the line being
    // read, the keys typed at the key wait that no reader has begun) and
    // every line typed but not read yet, all meant for prompts that come
    // later, and the rest of a paste still arriving: the next read of the
    // terminal (a reader's, or the key wait's) first lets it go quiet. A
    // script keeps every byte.
    void discard();
    // Ends a discard: throws away what arrives until the terminal has been
    // quiet for `quiet_after_discard_ms`.
    void finish_discard();
    // Reads of the terminal that another reader made (the key wait's keys
    // it did not use), taken when a reader needs a byte and none is left:
    // before the input's own, each as the terminal would have given it.
    void take_first(typed_ahead& ahead) { ahead_ = &ahead; }
    // The line the next byte `who` takes belongs to, counting from 1.
    long line_number(reader who) const;
    // The input is a terminal, so an operator can be asked again;
    // otherwise it is a script.
    bool interactive();
    void end();
    // The input ended because it could not be read.
    bool failed() const { return state_ == input_state::failed; }

    // More than the words after a number on one line that any script
    // gives the later prompts.
    static constexpr std::size_t set_aside_capacity = 65536;

private:
    bool fill();
    long read_first();
    void drop_what_is_held();

    int fd_;
    output* tied_ = nullptr;
    typed_ahead* ahead_ = nullptr;
    // What was read and not taken: one read of the input into chunk_
    // (allocated at the first), or one read typed ahead.
    std::vector<unsigned char> chunk_;
    std::string typed_;
    const unsigned char* data_ = nullptr;
    std::size_t next_ = 0;
    std::size_t size_ = 0;
    input_state state_ = input_state::reading;
    bool at_input_start_ = true;  // nothing has been read yet
    bool at_line_start_ = true;
    long line_ = 1;
    std::string set_aside_;  // the rest of a line, its line end included
    std::size_t set_aside_next_ = 0;
    long set_aside_line_ = 0;
    int interactive_ = -1;  // unknown until asked
};

// Standard input, tied to standard output.
inline constexpr int standard_input = 0;
extern line_source input;

// What the line source needs of its input, on each platform.
// Reads at most `size` bytes, waiting as long as it takes: how many came, 0
// at the end of the input or the end-of-input key at a terminal, -1 when it
// cannot be read (errno says why).
long read_input(int fd, unsigned char* bytes, std::size_t size);
bool input_is_terminal(int fd);
// Throws away what was typed at the terminal and not read yet.
void discard_terminal_input(int fd);
// Throws away what arrives at the terminal until it has been quiet for
// `ms` milliseconds, or it cannot be read.
void discard_terminal_input_until_quiet(int fd, int ms);

// How long the terminal must be quiet before a discard ends. Longer than
// the gaps inside a paste, which over ssh arrives in bursts up to a round
// trip apart (under 300 ms even between continents), and shorter than anyone
// takes to read a message and start typing the answer again.
inline constexpr int quiet_after_discard_ms = 400;

}  // namespace terminal
