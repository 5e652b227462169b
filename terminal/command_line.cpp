#include "terminal/command_line.h"

#include <cstring>

#include "terminal/output/output.h"

namespace terminal {

int answer_command_line(int argc, char** argv, const program_text& text)
{
    program_name = text.name;
    if (argc < 2)
        return -1;
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        cout << text.usage;
        cout.flush();
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        cout << text.name << " " << PAYROLL_VERSION << "\n";
        cout.flush();
        return 0;
    }
    // The argument itself is not repeated: it could hold anything, control
    // sequences for the terminal included.
    tell_operator(text.refusal);
    return usage_status;
}

}  // namespace terminal
