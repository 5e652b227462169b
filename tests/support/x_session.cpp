/*
 * Runs an X display of its own and one windowed program on it as child processes, and drives them
 * through short runs of xdotool. The constructor leaves problem_ empty or holding the reason the
 * display did not come up; while it is set, start and start_window refuse. start wraps the command
 * in a handshake and passes it to start_window, which forks the program and looks for its window.
 * From then on window_ serves the calls that name the window, and terminal_ the wait for a key.
 * The destructor ends the program before the display it draws on.
 */
#include "support/x_session.h"

#include "support/emulator_terminal.h"
#include "support/exec.h"
#include "support/polling.h"

#include <chrono>
#include <csignal>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

namespace {

bool installed(const char* program)
{
    std::string path = std::string("/usr/bin/") + program;
    return ::access(path.c_str(), X_OK) == 0;
}

using clock = std::chrono::steady_clock;

// Never negative, since poll takes a negative timeout as no limit at all; a deadline that has
// passed gives 0.
int ms_until(clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

x_session::x_session()
{
    for (const char* tool : {"Xvfb", "xdotool"}) {
        if (!installed(tool)) {
            problem_ = std::string(tool) + " is missing: install the Debian packages xvfb and xdotool";
            return;
        }
    }
    // mkdtemp writes the name it chose over the X's, so this is a writable array and not a pointer
    // to a literal.
    char name[] = "/tmp/payroll-x-XXXXXX";
    scratch_ = ::mkdtemp(name);
    // A display server that reported its number can still fail to come up;
    // it counts only once a client has talked to it.
    auto deadline = clock::now() + std::chrono::milliseconds(display_start_ms);
    for (int attempt = 0; attempt < 3 && ms_until(deadline) > 0; attempt++) {
        problem_.clear();
        if (start_server(deadline) && tool({"xdotool", "getmouselocation"}))
            return;
        stop_server();
        // start_server may have given its own reason already; this one is for a server that named
        // its display but failed the xdotool call.
        if (problem_.empty())
            problem_ = "the virtual display " + display_ + " does not answer";
    }
}

// Returns once Xvfb has named its display on the pipe. After a failure server_ may still hold the
// child, so the caller must follow with stop_server.
bool x_session::start_server(clock::time_point deadline)
{
    // Made without O_CLOEXEC: Xvfb has to inherit the write end under the number given to
    // -displayfd.
    int ready[2];
    if (::pipe(ready) != 0) {
        problem_ = "pipe";
        return false;
    }
    server_ = ::fork();
    if (server_ == 0) {
        ::close(ready[0]);
        std::string fd = std::to_string(ready[1]);
        ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten",
                "tcp", "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    // Xvfb writes the number of the display it took once it accepts clients,
    // then a line end in a write of its own; the pipe stays open for that
    // too, since Xvfb gives up when it cannot write it.
    std::string digits;
    while (digits.find('\n') == std::string::npos && ms_until(deadline) > 0) {
        pollfd wait{ready[0], POLLIN, 0};
        if (::poll(&wait, 1, ms_until(deadline)) <= 0)
            continue;
        char chunk[16];
        ssize_t got = ::read(ready[0], chunk, sizeof chunk);
        // The parent has closed its write end, so an Xvfb that exits gives end of file here, and
        // the failure shows without waiting for the deadline.
        if (got <= 0)
            break;
        digits.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(ready[0]);
    if (digits.find('\n') == std::string::npos) {
        problem_ = "Xvfb did not start";
        return false;
    }
    display_ = ":" + digits.substr(0, digits.find('\n'));
    return true;
}

void x_session::stop_server()
{
    // server_ is -1 without a server, and kill with -1 would signal every process this user may
    // signal.
    if (server_ > 0) {
        ::kill(server_, SIGTERM);
        ::waitpid(server_, nullptr, 0);
        server_ = -1;
    }
}

x_session::~x_session()
{
    close_terminal();
    stop_server();
    if (!scratch_.empty())
        ::rmdir(scratch_.c_str());
}

bool x_session::tool(std::vector<std::string> argv, std::string* output)
{
    int out[2];
    if (::pipe(out) != 0)
        return false;
    pid_t child = ::fork();
    if (child == 0) {
        ::setenv("DISPLAY", display_.c_str(), 1);
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        exec_words(argv);
    }
    ::close(out[1]);
    std::string text;
    char chunk[256];
    // Reads to end of file before waitpid: a child that filled the pipe would block for ever if
    // the parent waited for it first.
    for (ssize_t got; (got = ::read(out[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(got));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (output)
        *output = text;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool x_session::start(std::vector<std::string> emulator, const std::string& command)
{
    if (!problem_.empty())
        return false;
    // Counted over all sessions of the process. With the process id it keeps titles apart, as
    // payroll-test-4242-1 and payroll-test-4242-2, so the search by name finds this start's
    // window.
    static int started = 0;
    std::string title = "payroll-test-" + std::to_string(::getpid()) + "-" + std::to_string(++started);
    const std::string placeholder = "{title}";
    for (std::string& word : emulator)
        if (std::size_t at = word.find(placeholder); at != std::string::npos)
            word.replace(at, placeholder.size(), title);
    terminal_ = "";
    std::string terminal_file = scratch_ + "/terminal";
    if (!start_window(with_handshake(emulator, terminal_file, command), title))
        return false;
    terminal_ = terminal_named_in(terminal_file);
    if (terminal_.empty()) {
        problem_ = "the terminal emulator did not answer the device attributes query";
        return false;
    }
    return true;
}

bool x_session::start_window(std::vector<std::string> argv, const std::string& window_name)
{
    if (!problem_.empty())
        return false;
    emulator_ = ::fork();
    if (emulator_ == 0) {
        ::setenv("DISPLAY", display_.c_str(), 1);
        ::setsid();
        with_signals_at_their_defaults();
        exec_words(argv);
    }
    // A program that starts slowly (a first wine start prepares its prefix)
    // is waited for, not raced.
    std::string found;
    poll_until(
        [&] {
            tool({"xdotool", "search", "--onlyvisible", "--name", window_name}, &found);
            return !found.empty();
        },
        60000, 100);
    // The search may list several windows, one id to a line; the first is taken.
    std::istringstream ids(found);
    ids >> window_;
    if (window_.empty()) {
        problem_ = "the window \"" + window_name + "\" did not appear";
        return false;
    }
    // press and type name no window, so their keys go where the focus is; --sync waits until the
    // focus has moved.
    tool({"xdotool", "windowfocus", "--sync", window_});
    return true;
}

bool x_session::wait_for_key_wait(int timeout_ms)
{
    return testing_support::wait_for_key_wait(terminal_, timeout_ms);
}

// One xdotool call for all of them: it sends each key once the X server
// has taken the one before.
void x_session::press(const std::string& keys)
{
    std::vector<std::string> argv = {"xdotool", "key"};
    std::istringstream names(keys);
    // White space separates the keys: "ctrl+c Return" becomes two arguments, and the combination
    // stays one.
    for (std::string name; names >> name;)
        argv.push_back(name);
    tool(argv);
}

std::string x_session::window_title()
{
    std::string title;
    tool({"xdotool", "getwindowname", window_}, &title);
    return title;
}

void x_session::type(const std::string& text)
{
    // The -- ends the options, so that text such as "-1" is typed and not read as an option.
    tool({"xdotool", "type", "--delay", "30", "--", text});
}

void x_session::close_terminal()
{
    if (emulator_ > 0) {
        // The child called setsid, so its pid is also its process group's number.
        end_process_group(emulator_);
        emulator_ = -1;
    }
}

}  // namespace testing_support
