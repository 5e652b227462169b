#pragma once

namespace terminal {

// What a program says of itself on its command line.
struct program_text {
    const char* name;
    const char* usage;    // for --help: what it does and how it is used
    const char* refusal;  // for any other argument: what to do instead
};

// The programs take no arguments: --help and --version are answered on
// standard output, any other argument is refused on standard error with a
// word on how to give a script instead. From here on every message on
// standard error is the program's, under text.name. Returns the exit status when the
// program is to end here (0 answered, 2 refused), or -1 when it is to run.
int answer_command_line(int argc, char** argv, const program_text& text);

// Exit status for a command line that was refused.
inline constexpr int usage_status = 2;

}  // namespace terminal
