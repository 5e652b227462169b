#pragma once

#include "terminal/command_line.h"

namespace terminal {

// What either program does before anything else. Its command line is
// answered (answer_command_line, whose status this gives back: the exit
// status when the program is to end here, or -1 when it is to run). From
// then on, memory that runs out, at whatever moment, is told on a path that
// needs none, the terminal given back first when the key wait holds it, and
// ends the run with out_of_memory_status; and a write past the file size
// limit is told as any write that fails.
int start_program(int argc, char** argv, const program_text& text);

}  // namespace terminal
