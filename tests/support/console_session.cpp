/*
 * Boots a kernel under QEMU from a scratch initramfs and drives it from the host. Key presses go
 * in through QEMU's monitor socket, and the guest's news comes back through a serial port that
 * QEMU writes to a file. The constructor looks for the tools, and a message in problem_ makes
 * start refuse. start packs the initramfs, forks QEMU, connects the monitor and waits for the
 * guest's first line, and only then do press and the waits have something to work on.
 * close_terminal ends QEMU but leaves the files, which the destructor removes.
 */
#include "support/console_session.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/emulator_terminal.h"
#include "support/exec.h"
#include "support/polling.h"

namespace testing_support {

namespace {

namespace fs = std::filesystem;

// Gives the first match in PATH order, or an empty string, which the constructor takes as missing.
std::string on_path(const std::string& name)
{
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    for (std::string directory; std::getline(path, directory, ':');)
        if (::access((directory + "/" + name).c_str(), X_OK) == 0)
            return directory + "/" + name;
    return "";
}

// Copies `program` into `root` (under /bin by its name) with the shared
// libraries it needs, where the dynamic linker looks for them.
bool copy_with_libraries(const std::string& program, const fs::path& root)
{
    std::error_code failed;
    fs::copy_file(program, root / "bin" / fs::path(program).filename(), fs::copy_options::overwrite_existing, failed);
    if (failed)
        return false;
    std::FILE* listing = ::popen(("ldd '" + program + "' 2>/dev/null").c_str(), "r");
    if (!listing)
        return false;
    char line[512];
    while (std::fgets(line, sizeof line, listing)) {
        // "libc.so.6 => /lib/x86_64-linux-gnu/libc.so.6 (0x...)" or the
        // loader's "/lib64/ld-linux-x86-64.so.2 (0x...)"
        std::istringstream words(line);
        std::string word;
        // Only the first absolute path on a line is copied: the third word in the first form
        // above, the first word in the loader's. A line without one copies nothing.
        while (words >> word) {
            if (word.empty() || word[0] != '/')
                continue;
            // relative_path drops the leading slash. Joined with the absolute path, root would be
            // discarded and the copy would aim at the host's own library.
            fs::path library = root / fs::path(word).relative_path();
            fs::create_directories(library.parent_path(), failed);
            fs::copy_file(word, library, fs::copy_options::overwrite_existing, failed);
            if (failed) {
                ::pclose(listing);
                return false;
            }
            break;
        }
    }
    ::pclose(listing);  // a static program has no libraries to list
    return true;
}

// The guest's init: busybox's applets, the kernel's file systems, the
// recording port raw, a watcher that reports each switch of tty1 to and
// from the key mode (and keeps the console's screen as it was last seen in
// the key mode), then the command on tty1 as its controlling terminal, and
// the epilogue.
std::string init_script(const std::string& epilogue)
{
    // The order matters: /dev must be mounted before the serial ports can be set and written to,
    // and raw mode keeps each newline a bare one, as the host's searches expect. The watcher
    // starts from last=line, so its first report comes when the key mode is first entered. The
    // short sleep after the command leaves it time to report the switch back before it is killed.
    return "#!/bin/busybox sh\n"
           "/bin/busybox --install -s /bin\n"
           "mount -t devtmpfs dev /dev\n"
           "mount -t proc proc /proc\n"
           "mount -t sysfs sys /sys\n"
           "stty -F /dev/ttyS0 raw -echo\n"
           "stty -F /dev/ttyS1 raw -echo\n"
           "exec > /dev/ttyS0 2>&1\n"
           "echo booted\n"
           "watch() {\n"
           "  last=line\n"
           "  while :; do\n"
           "    if stty -F /dev/tty1 -a | grep -q -- -icanon; then now=key; else now=line; fi\n"
           "    if [ $now = key ]; then cat /dev/vcsa1 > /tmp/screen.key_mode; fi\n"
           "    if [ $now != $last ]; then echo \"mode: $now\"; last=$now; fi\n"
           "    sleep 0.02\n"
           "  done\n"
           "}\n"
           "stty -F /dev/tty1 -g > /tmp/mode.before\n"
           "cat /dev/vcsa1 > /tmp/screen.before\n"
           "watch &\n"
           "watcher=$!\n"
           "setsid -c sh /command < /dev/tty1 > /dev/tty1 2>&1\n"
           "echo \"status: $?\"\n"
           "sleep 0.1\n"
           "kill $watcher\n" +
           epilogue +
           "\n"
           "echo ended\n"
           "poweroff -f\n";
}

}  // namespace

// Translates one part at a time, and a single unknown part empties the whole result. For shift+F5,
// shift comes from the table and F5 becomes f5, which gives shift-f5.
std::string qemu_keys(const std::string& x_keys)
{
    static const std::map<std::string, std::string> names = {
        {"shift", "shift"}, {"ctrl", "ctrl"}, {"alt", "alt"},
        {"grave", "grave_accent"}, {"minus", "minus"}, {"equal", "equal"}, {"bracketleft", "bracket_left"},
        {"bracketright", "bracket_right"}, {"backslash", "backslash"}, {"semicolon", "semicolon"},
        {"apostrophe", "apostrophe"}, {"comma", "comma"}, {"period", "dot"}, {"slash", "slash"},
        {"space", "spc"}, {"Return", "ret"}, {"Tab", "tab"}, {"BackSpace", "backspace"}, {"Escape", "esc"},
        {"Up", "up"}, {"Down", "down"}, {"Left", "left"}, {"Right", "right"}, {"Home", "home"}, {"End", "end"},
        {"Prior", "pgup"}, {"Next", "pgdn"}, {"Insert", "insert"}, {"Delete", "delete"},
        {"Num_Lock", "num_lock"}, {"Caps_Lock", "caps_lock"}, {"Scroll_Lock", "scroll_lock"}, {"Pause", "pause"},
        {"Shift_L", "shift"}, {"Control_L", "ctrl"}, {"Alt_L", "alt"},
        {"KP_Multiply", "kp_multiply"}, {"KP_Subtract", "kp_subtract"}, {"KP_Divide", "kp_divide"},
        {"KP_Add", "kp_add"}, {"KP_Enter", "kp_enter"},
        // X key codes, for the keypad keys whatever Num Lock says.
        {"79", "kp_7"}, {"84", "kp_5"}, {"91", "kp_decimal"},
    };
    std::string qcodes;
    std::istringstream parts(x_keys);
    for (std::string part; std::getline(parts, part, '+');) {
        std::string qcode;
        // A single digit is the key of that name, while 79 has two characters and goes on to the
        // table as a key code. An upper-case letter matches nothing here: A has to be written
        // shift+a.
        if (part.size() == 1 && ((part[0] >= 'a' && part[0] <= 'z') || (part[0] >= '0' && part[0] <= '9')))
            qcode = part;
        else if (part.size() >= 2 && part.size() <= 3 && part[0] == 'F' && std::isdigit(part[1]))
            qcode = "f" + part.substr(1);
        else if (names.count(part))
            qcode = names.at(part);
        else
            return "";
        qcodes += (qcodes.empty() ? "" : "-") + qcode;
    }
    return qcodes;
}

console_session::console_session(const std::string& kernel) : kernel_(kernel)
{
    qemu_ = on_path("qemu-system-x86_64");
    busybox_ = on_path("busybox");
    // Only the first thing found missing is named.
    if (qemu_.empty())
        problem_ = "qemu-system-x86_64 is missing: install the Debian package qemu-system-x86";
    else if (busybox_.empty())
        problem_ = "busybox is missing: install the Debian package busybox-static";
    else if (on_path("cpio").empty())
        problem_ = "cpio is missing: install the Debian package cpio";
    else if (::access(kernel_.c_str(), R_OK) != 0)
        problem_ = "no kernel at " + kernel_ + ": make console-kernel fetches Debian's";
}

console_session::~console_session()
{
    // QEMU has to end first, as it keeps its report, recording and log inside the scratch
    // directory.
    close_terminal();
    if (!scratch_.empty()) {
        // With an error code, a file that cannot be removed does not throw out of the destructor.
        std::error_code ignored;
        fs::remove_all(scratch_, ignored);
    }
}

bool console_session::start(const std::vector<std::string>& programs, const std::string& command,
                            const std::string& epilogue)
{
    // Each false return below sets problem_ as well, so a session that failed to start stays
    // refused. What was made by then, the scratch directory or a running QEMU, is left to the
    // destructor.
    if (!problem_.empty())
        return false;
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char name[] = "/tmp/payroll-console-XXXXXX";
    if (!::mkdtemp(name)) {
        problem_ = "no scratch directory";
        return false;
    }
    scratch_ = name;
    fs::path root = fs::path(scratch_) / "root";
    for (const char* directory : {"bin", "dev", "proc", "sys", "tmp"})
        fs::create_directories(root / directory);
    std::vector<std::string> copied = programs;
    // The init script is run by busybox and takes its commands from it, so it is copied whatever
    // programs holds.
    copied.insert(copied.begin(), busybox_);
    for (const std::string& program : copied) {
        if (!copy_with_libraries(program, root)) {
            problem_ = "cannot copy " + program + " into the initramfs";
            return false;
        }
    }
    std::ofstream(root / "init") << init_script(epilogue);
    std::ofstream(root / "command") << command << "\n";
    // The kernel executes /init, and a newly written file has no execute permission. The command
    // file needs none, since sh reads it.
    fs::permissions(root / "init", fs::perms::owner_all, fs::perm_options::add);
    std::string initrd = scratch_ + "/initrd";
    // find runs inside root so that the archive's names are relative to it and ./init unpacks as
    // /init. newc is a cpio format the kernel can unpack.
    if (std::system(("cd '" + root.string() + "' && find . | cpio -o -H newc --quiet > '" + initrd + "'").c_str()) != 0) {
        problem_ = "cpio could not pack the initramfs";
        return false;
    }

    report_ = scratch_ + "/report";
    recording_ = scratch_ + "/recording";
    std::string socket_path = scratch_ + "/monitor";
    // The order of the two -serial options decides the ports: the first is the guest's ttyS0, the
    // report, the second its ttyS1, the recording. panic=-1 makes a kernel panic reboot at once,
    // and -no-reboot turns that into QEMU's exit. nowait lets the guest boot before anyone has
    // connected to the monitor.
    std::vector<std::string> argv = {qemu_, "-accel", "tcg", "-m", "256", "-smp", "1", "-nic", "none",
                                     "-kernel", kernel_, "-initrd", initrd,
                                     "-append", "console=ttyS0 quiet loglevel=3 panic=-1",
                                     "-display", "none", "-vga", "std", "-no-reboot",
                                     "-serial", "file:" + report_, "-serial", "file:" + recording_,
                                     "-monitor", "unix:" + socket_path + ",server,nowait"};
    qemu_pid_ = ::fork();
    // The child leads a group of its own, so that close_terminal can signal that group without
    // reaching the tests.
    if (qemu_pid_ == 0) {
        ::setpgid(0, 0);
        std::FILE* log = std::freopen((scratch_ + "/qemu.log").c_str(), "w", stdout);
        if (log)
            ::dup2(STDOUT_FILENO, STDERR_FILENO);
        exec_words(argv);
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and the copy leaves its last byte alone, so the path stays
    // null-terminated.
    socket_path.copy(address.sun_path, sizeof address.sun_path - 1);
    bool connected = poll_until(
        [&] {
            // QEMU makes its socket some time after the fork, so early attempts fail. Each takes a
            // new socket, and monitor_ returns to -1 after a failure so that no closed descriptor
            // is used later.
            monitor_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (::connect(monitor_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                return true;
            ::close(monitor_);
            monitor_ = -1;
            return false;
        },
        30000, 50);
    // The greeting ends in a prompt of its own. Left unread, it would be taken for the answer to
    // the first key press.
    if (!connected || !monitor("")) {
        problem_ = "QEMU's monitor never answered: see " + scratch_ + "/qemu.log";
        return false;
    }
    if (!wait_for_report("booted\n")) {
        problem_ = "the guest never booted";
        return false;
    }
    return true;
}

// Sends one command to QEMU's human monitor and reads up to its next
// prompt, so that the command has been carried out; "" reads the greeting.
bool console_session::monitor(const std::string& command)
{
    if (monitor_ < 0)
        return false;
    if (!command.empty()) {
        std::string line = command + "\n";
        if (::write(monitor_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            return false;
    }
    std::string answer;
    // The prompt may be split between two reads, so the whole answer is searched each time. Each
    // wait for more input lasts at most 10 s.
    while (answer.find("(qemu) ") == std::string::npos) {
        pollfd ready{monitor_, POLLIN, 0};
        if (::poll(&ready, 1, 10000) <= 0)
            return false;
        char chunk[512];
        ssize_t got = ::read(monitor_, chunk, sizeof chunk);
        if (got <= 0)
            return false;
        answer.append(chunk, static_cast<std::size_t>(got));
    }
    // The monitor tells of a refused command only in its text; "rror" matches both Error and
    // error.
    return answer.find("unknown key") == std::string::npos && answer.find("rror") == std::string::npos;
}

bool console_session::wait_for_key_wait(int timeout_ms)
{
    return poll_until(
        [&] {
            // The guest reports switches, so the last mode line is the present state. The ten
            // characters include the newline: a half-written "mode: ke" does not match and is read
            // again at the next poll.
            std::string text = file_text(report_);
            std::size_t last = text.rfind("mode: ");
            return last != std::string::npos && text.compare(last, 10, "mode: key\n") == 0;
        },
        timeout_ms, 10);
}

// Stops at the first group that has no translation or that QEMU refuses; the groups before it have
// already been sent.
bool console_session::press(const std::string& keys)
{
    std::istringstream groups(keys);
    for (std::string group; groups >> group;) {
        std::string qcodes = qemu_keys(group);
        if (qcodes.empty() || !monitor("sendkey " + qcodes))
            return false;
    }
    return true;
}

bool console_session::wait_for_report(const std::string& text, int timeout_ms)
{
    return wait_for_file_text(report_, text, timeout_ms);
}

std::string console_session::report() const
{
    return file_text(report_);
}

void console_session::close_terminal()
{
    if (monitor_ >= 0) {
        ::close(monitor_);
        monitor_ = -1;
    }
    // Forgetting the pid makes a second call harmless, such as the destructor's after an explicit
    // one: a reaped pid may belong to another process.
    if (qemu_pid_ > 0) {
        end_process_group(qemu_pid_);
        qemu_pid_ = -1;
    }
}

}  // namespace testing_support
