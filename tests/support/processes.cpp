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

// `size` bytes of the process's memory at `address`.
bool read_memory(pid_t pid, unsigned long long address, void* into, std::size_t size)
{
    int memory = ::open(proc(pid, "mem").c_str(), O_RDONLY | O_CLOEXEC);
    bool read = memory >= 0 && ::pread(memory, into, size, static_cast<off_t>(address)) == static_cast<ssize_t>(size);
    if (memory >= 0)
        ::close(memory);
    return read;
}

std::optional<int> awaited_input(pid_t pid)
{
    // Asleep in the call, rather than on its way in or out (stopped there
    // by a tracer such as strace, or woken and not yet running).
    char state = 0;
    pid_t parent = 0;
    if (!read_stat(pid, state, parent) || state != 'S')
        return std::nullopt;
    // The system call it is in, and its arguments: a read, or a wait on one
    // descriptor without a timeout (as on a terminal left non-blocking, or
    // in the key wait): poll(fds, 1, -1), ppoll(fds, 1, NULL, ...) where
    // there is no poll system call, or pselect6(n, readable, NULL, NULL,
    // NULL, ...), what select and pselect call; the descriptor read from
    // the process's memory.
    std::ifstream call(proc(pid, "syscall"));
    long number = -1;
    unsigned long long arguments[6] = {};
    call >> number >> std::hex;
    for (unsigned long long& argument : arguments)
        call >> argument;
    if (!call)
        return std::nullopt;
    if (number == SYS_read)
        return static_cast<int>(arguments[0]);
    if (number == SYS_pselect6) {
        if (arguments[1] == 0 || arguments[2] != 0 || arguments[4] != 0 || arguments[0] == 0 || arguments[0] > 64)
            return std::nullopt;
        unsigned char readable[8] = {};
        if (!read_memory(pid, arguments[1], readable, (arguments[0] + 7) / 8))
            return std::nullopt;
        for (int fd = 0; fd < static_cast<int>(arguments[0]); fd++)
            if (readable[fd / 8] & (1u << (fd % 8)))
                return fd;
        return std::nullopt;
    }
    bool waits = number == SYS_ppoll && arguments[2] == 0;
#ifdef SYS_poll
    waits = waits || (number == SYS_poll && static_cast<int>(arguments[2]) == -1);
#endif
    if (!waits || arguments[1] != 1)
        return std::nullopt;
    pollfd asked{};
    if (!read_memory(pid, arguments[0], &asked, sizeof asked) || (asked.events & POLLIN) == 0)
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
