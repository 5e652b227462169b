#include "support/processes.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace testing_support {

namespace {

std::string proc(pid_t pid, const char* part)
{
    return "/proc/" + std::to_string(pid) + "/" + part;
}

// The state letter and the parent of the process, from its stat line; the
// name before them is in parentheses and may hold spaces.
bool read_stat(pid_t pid, char& state, pid_t& parent)
{
    std::ifstream stat(proc(pid, "stat"));
    std::string line;
    if (!std::getline(stat, line))
        return false;
    std::size_t after_name = line.rfind(')');
    if (after_name == std::string::npos || after_name + 4 > line.size())
        return false;
    state = line[after_name + 2];
    parent = static_cast<pid_t>(std::atol(line.c_str() + after_name + 4));
    return true;
}

}  // namespace

std::optional<int> awaited_input(pid_t pid)
{
    // Asleep in the call, rather than on its way in or out (stopped there
    // by a tracer such as strace, or woken and not yet running).
    char state = 0;
    pid_t parent = 0;
    if (!read_stat(pid, state, parent) || state != 'S')
        return std::nullopt;
    // The system call it is in, and its arguments: a read, or a poll(fds,
    // 1, -1), or ppoll(fds, 1, NULL, ...) where there is no poll system
    // call, its one pollfd read from the process's memory.
    std::ifstream call(proc(pid, "syscall"));
    long number = -1;
    unsigned long long first = 0, second = 0, third = 0;
    call >> number >> std::hex >> first >> second >> third;
    if (!call)
        return std::nullopt;
    if (number == SYS_read)
        return static_cast<int>(first);
    bool waits = number == SYS_ppoll && third == 0;
#ifdef SYS_poll
    waits = waits || (number == SYS_poll && static_cast<int>(third) == -1);
#endif
    if (!waits || second != 1)
        return std::nullopt;
    pollfd asked{};
    int memory = ::open(proc(pid, "mem").c_str(), O_RDONLY | O_CLOEXEC);
    bool read = memory >= 0 && ::pread(memory, &asked, sizeof asked, static_cast<off_t>(first)) == sizeof asked;
    if (memory >= 0)
        ::close(memory);
    if (!read || (asked.events & POLLIN) == 0)
        return std::nullopt;
    return asked.fd;
}

long reads_made(pid_t pid)
{
    std::ifstream io(proc(pid, "io"));
    for (std::string name; io >> name;) {
        long count = 0;
        io >> count;
        if (name == "syscr:")
            return count;
    }
    return -1;
}

bool has_ended(pid_t pid)
{
    char state = 0;
    pid_t parent = 0;
    return !read_stat(pid, state, parent) || state == 'Z' || state == 'X';
}

bool stopped_raising_a_signal(pid_t pid)
{
    char state = 0;
    pid_t parent = 0;
    if (!read_stat(pid, state, parent) || (state != 'T' && state != 't'))
        return false;
    std::ifstream call(proc(pid, "syscall"));
    long number = -1;
    return call >> number && (number == SYS_tgkill || number == SYS_tkill || number == SYS_kill);
}

pid_t child_running(pid_t pid, const std::string& program)
{
    std::error_code unknown;
    std::filesystem::path wanted = std::filesystem::canonical(program, unknown);
    DIR* all = ::opendir("/proc");
    if (!all)
        return -1;
    pid_t found = -1;
    while (dirent* entry = ::readdir(all)) {
        pid_t candidate = static_cast<pid_t>(std::atol(entry->d_name));
        char state = 0;
        pid_t parent = 0;
        if (candidate > 0 && read_stat(candidate, state, parent) && parent == pid &&
            std::filesystem::read_symlink(proc(candidate, "exe"), unknown) == wanted) {
            found = candidate;
            break;
        }
    }
    ::closedir(all);
    return found;
}

}  // namespace testing_support
