#include "support/x_session.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testing_support {

namespace {

std::vector<char*> argv_of(std::vector<std::string>& words)
{
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    return argv;
}

bool installed(const char* program)
{
    std::string path = std::string("/usr/bin/") + program;
    return ::access(path.c_str(), X_OK) == 0;
}

void pause_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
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
    // A display server that reported its number can still fail to come up;
    // it counts only once a client has talked to it.
    for (int attempt = 0; attempt < 3; attempt++) {
        problem_.clear();
        if (start_server() && tool({"xdotool", "getmouselocation"}))
            return;
        stop_server();
        if (problem_.empty())
            problem_ = "the virtual display " + display_ + " does not answer";
    }
}

bool x_session::start_server()
{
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
    // Xvfb writes the number of the display it took once it accepts clients.
    char number[16] = {};
    ssize_t got = -1;
    for (int waited = 0; waited < 600 && got < 0; waited++) {
        pollfd wait{ready[0], POLLIN, 0};
        int events = ::poll(&wait, 1, 100);
        if (events > 0)
            got = ::read(ready[0], number, sizeof number - 1);
    }
    ::close(ready[0]);
    if (got <= 0) {
        problem_ = "Xvfb did not start";
        return false;
    }
    std::string digits(number);
    display_ = ":" + digits.substr(0, digits.find('\n'));
    return true;
}

void x_session::stop_server()
{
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
        auto args = argv_of(argv);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char chunk[256];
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
    static int started = 0;
    std::string title = "payroll-test-" + std::to_string(::getpid()) + "-" + std::to_string(++started);
    for (std::string& word : emulator)
        if (word == "{title}")
            word = title;
    emulator.insert(emulator.end(), {"sh", "-c", command});
    emulator_ = ::fork();
    if (emulator_ == 0) {
        ::setenv("DISPLAY", display_.c_str(), 1);
        ::setsid();
        auto args = argv_of(emulator);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    std::string found;
    for (int attempt = 0; attempt < 200 && found.empty(); attempt++) {
        tool({"xdotool", "search", "--onlyvisible", "--name", title}, &found);
        if (found.empty())
            pause_ms(100);
    }
    std::istringstream ids(found);
    ids >> window_;
    if (window_.empty()) {
        problem_ = "the terminal emulator's window did not appear";
        return false;
    }
    tool({"xdotool", "windowfocus", "--sync", window_});
    return true;
}

void x_session::press(const std::string& keys)
{
    std::istringstream names(keys);
    for (std::string name; names >> name;) {
        tool({"xdotool", "key", name});
        pause_ms(60);
    }
}

void x_session::type(const std::string& text)
{
    tool({"xdotool", "type", "--delay", "30", "--", text});
}

void x_session::close_terminal()
{
    if (emulator_ > 0) {
        ::kill(emulator_, SIGTERM);
        ::waitpid(emulator_, nullptr, 0);
        emulator_ = -1;
    }
}

std::string file_text(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool wait_for_file_text(const std::string& path, const std::string& text, int timeout_ms)
{
    for (int waited = 0; waited < timeout_ms; waited += 20) {
        if (file_text(path).find(text) != std::string::npos)
            return true;
        pause_ms(20);
    }
    return false;
}

}  // namespace testing_support
