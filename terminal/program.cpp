#include "terminal/program.h"

#include <new>

#include "terminal/keys/key_terminal.h"
#include "terminal/output/output.h"

namespace terminal {

namespace {

// In place of std::bad_alloc, which may itself find no memory to be thrown
// in: everything here works in buffers of its own.
[[noreturn]] void memory_ran_out()
{
    run_the_undo();
    end_program(tell_out_of_memory());
}

}  // namespace

int start_program(int argc, char** argv, const program_text& text)
{
    std::set_new_handler(memory_ran_out);
    undo_at_the_end(give_back_the_terminal_at_once);
    report_writes_past_the_size_limit();
    return answer_command_line(argc, argv, text);
}

}  // namespace terminal
