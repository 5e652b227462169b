#pragma once

namespace terminal {

// What a program says of itself: on its command line, and in its messages.
struct program_text {
    const char* name;      // every message on standard error begins with it
    const char* usage;     // for --help: what it does and how it is used
    const char* refusal;   // for any other argument: what to do instead
    const char* finishes;  // after a failure the program finishes its work despite: what it still does
};

// What either program does before anything else. Its command line is
// answered: --help and --version on standard output, any other argument
// refused on standard error with a word on how to give a script instead;
// the status then (0 answered, exit_status::command_line_refused), or -1
// when the program is to run. From then on every message on standard error
// is the program's, under its name; memory that runs out, at whatever
// moment, is told on a path that needs none, the terminal given back first
// when a key wait holds it, and ends the run with exit_status::out_of_memory;
// a write past the file size limit is told as any write that fails; and
// anything that ends the program at once gives the terminal back first.
int start_program(int argc, char** argv, const program_text& text);

// The way out, for main to return: the terminal a key wait still holds given
// back, what was written flushed, and `status`, or exit_status::terminal_failed
// when the terminal could not be given back.
int finish_program(int status);

}  // namespace terminal
