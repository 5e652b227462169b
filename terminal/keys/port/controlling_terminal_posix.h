#pragma once

#include <cstddef>
#include <string_view>

#include "terminal/output/output.h"

namespace terminal {

// The controlling terminal the key wait reads, also when standard input and
// output are redirected: opened by the first wait that finds it and kept
// until the program ends, with whether it failed, after which no wait
// takes it again. There is one in a run.
namespace controlling_terminal {

// Its descriptor, opened now if it was not: -1 when there is none (ENXIO
// under cron or setsid, ENOENT where there is no /dev/tty at all, which is
// no failure: the wait has no key to read), or when it could not be opened
// (told).
int opened();
// The descriptor once open, or -1.
int fd();

// The one way a failure of the terminal is told: at once, on standard
// error, as "nao foi possivel <what>: <reason><then>", `then` saying what
// the program does next; no later wait takes the terminal.
inline constexpr char how_to_get_it_back[] = "; para recupera-lo, digite stty sane (ou reset).";
void fail(const char* what, const char* reason, const char* then = the_program_ends);
void fail(const char* what, int error, const char* then = the_program_ends);
bool failed();

// Where the process group stands at the terminal. One in the background
// asks to change the terminal as such a job would (setting the mode it
// already has, which changes nothing), and job control stops it until it
// is brought to the foreground; an orphaned one is refused at once (EIO).
// One that cannot be stopped that way (SIGTTOU ignored or blocked) gets
// through, and must leave the terminal alone. A terminal that cannot say
// whose it is (hung up) is a failure, and so is one that refuses the change
// while still answering that it is the program's (errno says why).
enum class job { foreground, background, failed };
job where_the_job_is();

// How many bytes the terminal holds that have not been read.
std::size_t bytes_pending();

// Standard input is this terminal (/dev/tty itself names no device of its
// own to compare with: only the controlling terminal tells its foreground
// job).
bool is_standard_input();

// `text` written to the terminal while it is the foreground job's, nothing
// while it is another's: false when it could not be (errno says why).
bool show_in_the_foreground(std::string_view text);

}  // namespace controlling_terminal

}  // namespace terminal
