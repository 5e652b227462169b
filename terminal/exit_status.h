#pragma once

namespace terminal {

// How either program ends: the one list of its exit statuses, as both
// manuals give them. 0 and 2 to 5 mean the same for payroll and keycodes;
// 1 means something of each program's own, and has a name for each, which
// only that program uses.
namespace exit_status {
inline constexpr int success = 0;
// payroll: an answer was refused in a script, an employee dropped, or the
// table was full.
inline constexpr int answers_lost = 1;
// keycodes: there is no terminal to read the keys from.
inline constexpr int no_terminal = 1;
// Standard output could not be written, or the command line was refused.
inline constexpr int output_failed = 2;
inline constexpr int command_line_refused = 2;
inline constexpr int input_failed = 3;
// The terminal could not be opened, switched, read or given back for the
// key, or shown the keys typed ahead.
inline constexpr int terminal_failed = 4;
inline constexpr int out_of_memory = 5;
}  // namespace exit_status

}  // namespace terminal
