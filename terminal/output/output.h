#pragma once

#include <cstddef>
#include <optional>

#include "terminal/output/shown_text.h"

namespace terminal {

struct from_input;

// Standard output in the plain stream format: text byte for byte, integers in
// decimal, doubles in the general form with six significant digits.
//
// On a terminal every write goes out at once, so a prompt is on the screen
// before the program waits for its answer; otherwise output is gathered and
// written before every read and at exit. A write that fails (a full disk, an
// I/O error) ends the program with status 2 after a message on standard
// error: carrying on would report success for output that is lost.
class output {
public:
    output& operator<<(const char* text);
    output& operator<<(from_input text);
    output& operator<<(int value);
    output& operator<<(double value);
    void flush();
    // The column of the screen what was written last leaves the cursor at,
    // at a terminal: where the answer to a prompt begins.
    int column() const { return column_; }
    ~output();

private:
    void put(const char* bytes, std::size_t size);
    bool to_terminal();

    char pending_[8192];
    std::size_t used_ = 0;
    int to_terminal_ = -1;  // unknown until the first write
    charset shown_ = eight_bit_charset;  // of a terminal
    int column_ = 0;
};

// Text that came in from outside, such as a name: written as it is into a
// file or a pipe, and in its shown form (see shown_text.h) at a terminal,
// so that nothing read from a script acts on the terminal.
struct from_input {
    const char* text;
};

extern output cout;

// Writes all of `bytes` to `fd` (1 standard output, 2 standard error, or a
// terminal the program opened), through interruptions and short writes;
// false when the descriptor stops taking them. Safe in a signal handler.
bool write_fully(int fd, const char* bytes, std::size_t size);

// Standard output is a terminal (a console on Windows): how it reads the
// bytes of 128 and above. None when it is a file, a pipe or another device.
std::optional<charset> standard_output_terminal();

// A write past the file size limit (ulimit -f) fails with EFBIG and is
// told as any write that fails, rather than ending the program by SIGXFSZ:
// a file that is full is a failure to report. A pipe whose reader has gone
// still ends the program by SIGPIPE, as it ends the usual filters: output
// no one reads any more is no failure to report.
void report_writes_past_the_size_limit();

// Ends the program at once with `status`, without running anything more
// but what undoes its changes to the terminal (see undo_at_the_end).
[[noreturn]] void end_program(int status);

// What end_program, or anything else that ends the program at once, runs
// first: a call safe where nothing else is (a signal handler, memory run
// out), given by whatever changes the terminal.
void undo_at_the_end(void (*undo)() noexcept);
void run_the_undo() noexcept;

inline constexpr int standard_output = 1;
inline constexpr int standard_error = 2;

// One line for the operator on standard error, after what the dialogue has
// written so far, so the two appear in the order they happened.
void tell_operator(const char* text);

// The name each message on standard error begins with, the running
// program's: start_program takes it from the program's own text. Until
// then (code run without a command line, as by a test) messages begin with
// no name.
extern const char* program_name;
// What the running program still does after a failure it finishes its work
// despite, said after the failure: from the program's own text too.
extern const char* program_finishes;

// A message of the program's own on standard error: "<program>: <text>".
void tell_as_the_program(const char* text);

// Something the program could not do, told on standard error as one line:
// "<program>: nao foi possivel <what>: <reason><then>". Made in a buffer of
// its own, so that it can be told when memory has run out.
void tell_failure(const char* what, const char* reason, const char* then = "");
// What follows a failure after which the program does nothing more.
inline constexpr char the_program_ends[] = "; o programa termina aqui.";

// Memory ran out: told, and the exit status for it given back.
int tell_out_of_memory();

}  // namespace terminal
