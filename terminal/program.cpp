#include "terminal/program.h"

#include <cstring>
#include <new>

#include "terminal/exit_status.h"
#include "terminal/keys/port/key_terminal.h"
#include "terminal/keys/wait/key_wait.h"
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

// The programs take no arguments.
int answer_command_line(int argc, char** argv, const program_text& text)
{
    if (argc < 2)
        return -1;
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        cout << text.usage;
        cout.flush();
        return exit_status::success;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        cout << text.name << " " << PAYROLL_VERSION << "\n";
        cout.flush();
        return exit_status::success;
    }
    // The argument itself is not repeated: it could hold anything, control
    // sequences for the terminal included.
    tell_as_the_program(text.refusal);
    return exit_status::command_line_refused;
}

}  // namespace

int start_program(int argc, char** argv, const program_text& text)
{
    program_name = text.name;
    program_finishes = text.finishes;
    std::set_new_handler(memory_ran_out);
    undo_at_the_end(give_back_the_terminal_at_once);
    report_writes_past_the_size_limit();
    return answer_command_line(argc, argv, text);
}

int finish_program(int status)
{
    cout.flush();
    return give_the_terminal_back() ? status : exit_status::terminal_failed;
}

}  // namespace terminal
