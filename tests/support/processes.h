#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

namespace testing_support {

// The descriptor process `pid` is blocked on, asleep waiting for input for
// as long as it takes: in read, or in poll, ppoll or pselect on that one
// descriptor without a timeout (as on a terminal left non-blocking, or in
// the key wait). None when it is doing anything else, a timed wait
// included.
std::optional<int> awaited_input(pid_t pid);

// How many reads process `pid` has finished.
long reads_made(pid_t pid);

// The process has ended (a zombie not yet reaped included), or never was.
bool has_ended(pid_t pid);

// The process is stopped (by a stop signal, or held by a tracer) in a
// system call that sends a signal: where a handler that lets a stop signal
// take its default action raises it again, once its own work is done. A
// tracer may hold it there before the stop itself, which still comes.
bool stopped_raising_a_signal(pid_t pid);

// The child of process `pid` that runs `program` (a path), or -1: the
// program a tool such as strace started, among the probes it may start
// first.
pid_t child_running(pid_t pid, const std::string& program);

}  // namespace testing_support
