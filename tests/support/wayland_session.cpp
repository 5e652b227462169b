#include "support/wayland_session.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <pwd.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "support/emulator_terminal.h"
#include "support/exec.h"
#include "support/polling.h"

namespace testing_support {

namespace {

constexpr const char* user = "nobody";

// What Shift gives with each character key of the US layout.
const std::map<std::string, std::string> shifted = {
    {"1", "!"}, {"2", "@"}, {"3", "#"}, {"4", "$"}, {"5", "%"}, {"6", "^"}, {"7", "&"}, {"8", "*"},
    {"9", "("}, {"0", ")"}, {"grave", "~"}, {"minus", "_"}, {"equal", "+"}, {"bracketleft", "{"},
    {"bracketright", "}"}, {"backslash", "|"}, {"semicolon", ":"}, {"apostrophe", "\""}, {"comma", "<"},
    {"period", ">"}, {"slash", "?"},
};

// The keypad keys by their X key codes: with Num Lock, and without.
const std::map<std::string, std::pair<const char*, const char*>> keypad = {
    {"79", {"KP_7", "KP_Home"}}, {"84", {"KP_5", "KP_Begin"}}, {"91", {"KP_Decimal", "KP_Delete"}},
};

// The modifiers, as xdotool and wtype both name them.
const std::set<std::string> modifiers = {"shift", "ctrl", "alt"};

// wtype's arguments for keys named as xdotool names them (see the header).
std::vector<std::string> wtype_arguments(const std::string& keys)
{
    // wtype looks a named key up without regard to case (-k A is a), so
    // a capital letter goes as text, which it sends as that keysym.
    std::vector<std::string> args;
    bool caps_lock = false, num_lock = false;
    std::istringstream words(keys);
    for (std::string word; words >> word;) {
        if (word == "Caps_Lock") {
            caps_lock = !caps_lock;
            args.insert(args.end(), {caps_lock ? "-M" : "-m", "capslock"});
            continue;
        }
        if (word == "Num_Lock") {
            num_lock = !num_lock;
            continue;
        }
        std::vector<std::string> held;
        std::size_t plus;
        while ((plus = word.find('+')) != std::string::npos && modifiers.count(word.substr(0, plus))) {
            held.push_back(word.substr(0, plus));
            word.erase(0, plus + 1);
        }
        bool shift = std::find(held.begin(), held.end(), "shift") != held.end();
        for (const std::string& m : held)
            args.insert(args.end(), {"-M", m});
        if (keypad.count(word)) {
            // Shift turns the keypad's digits into its navigation keys and
            // back, as Num Lock does.
            args.insert(args.end(), {"-k", num_lock != shift ? keypad.at(word).first : keypad.at(word).second});
        } else if (word.size() == 1 && std::isalpha(static_cast<unsigned char>(word[0]))) {
            bool capital = shift != caps_lock;
            args.push_back(std::string(1, capital ? static_cast<char>(std::toupper(word[0])) : word[0]));
        } else if (shift && shifted.count(word)) {
            args.push_back(shifted.at(word));
        } else {
            args.insert(args.end(), {"-k", word});
        }
        for (auto m = held.rbegin(); m != held.rend(); ++m)
            args.insert(args.end(), {"-m", *m});
    }
    if (caps_lock)
        args.insert(args.end(), {"-m", "capslock"});
    return args;
}

}  // namespace

wayland_session::wayland_session()
{
    if (::geteuid() != 0) {
        problem_ = "the Wayland session runs its compositor as the user nobody: run it as root";
        return;
    }
    for (const char* tool : {"/usr/bin/sway", "/usr/bin/wtype", "/usr/sbin/runuser"}) {
        if (::access(tool, X_OK) != 0) {
            problem_ = std::string(tool) + " is missing: install the Debian packages sway, wtype and util-linux";
            return;
        }
    }
    const passwd* account = ::getpwnam(user);
    char name[] = "/tmp/payroll-wayland-XXXXXX";
    if (!account || !::mkdtemp(name) || ::chown(name, account->pw_uid, account->pw_gid) != 0) {
        problem_ = "no runtime directory for the user nobody";
        return;
    }
    runtime_ = name;
    std::string config = runtime_ + "/sway.conf";
    std::ofstream(config).flush();
    compositor_ = run_as_user({"env", "WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman",
                               "sway", "-c", config});
    // The compositor's socket, wayland-0 or the next number free.
    bool up = poll_until(
        [&] {
            if (::waitpid(compositor_, nullptr, WNOHANG) == compositor_) {
                compositor_ = -1;
                return true;  // it has ended: no socket will come
            }
            for (const auto& entry : std::filesystem::directory_iterator(runtime_)) {
                std::string file = entry.path().filename().string();
                if (file.starts_with("wayland-") && !file.ends_with(".lock")) {
                    display_ = file;
                    return true;
                }
            }
            return false;
        },
        30000, 50);
    if (!up || compositor_ < 0)
        problem_ = "sway did not start";
}

wayland_session::~wayland_session()
{
    close_terminal();
    if (compositor_ > 0)
        end_process_group(compositor_);
    if (!runtime_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtime_, ignored);
    }
}

// Runs argv as the user, in a process group of its own, with only the
// environment a desktop session would give it.
pid_t wayland_session::run_as_user(std::vector<std::string> argv)
{
    std::vector<std::string> words = {"runuser", "-u", user, "--", "env", "-i", "PATH=/usr/bin:/bin",
                                      "HOME=" + runtime_, "XDG_RUNTIME_DIR=" + runtime_, "LANG=C.UTF-8"};
    if (!display_.empty())
        words.push_back("WAYLAND_DISPLAY=" + display_);
    words.insert(words.end(), argv.begin(), argv.end());
    pid_t child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0);
        with_signals_at_their_defaults();
        exec_words(words);
    }
    ::setpgid(child, child);
    return child;
}

bool wayland_session::start(std::vector<std::string> emulator, const std::string& command)
{
    if (!problem_.empty())
        return false;
    std::string terminal_file = runtime_ + "/terminal";
    emulator_ = run_as_user(with_handshake(emulator, terminal_file, command));
    terminal_ = terminal_named_in(terminal_file);
    if (terminal_.empty()) {
        problem_ = "the terminal emulator did not answer the device attributes query";
        return false;
    }
    return true;
}

bool wayland_session::wait_for_key_wait(int timeout_ms)
{
    return testing_support::wait_for_key_wait(terminal_, timeout_ms);
}

// Each wtype brings a virtual keyboard of its own, with a keymap of the
// keys it sends. A key sent before the emulator has taken that keymap reads
// as the previous keyboard's key of that number, and nothing tells when it
// has: wtype waits 150 ms before its first key. That was enough on a
// machine with two cores, but nothing guarantees it, so a new recording is
// best made twice and compared.
void wayland_session::press(const std::string& keys)
{
    std::vector<std::string> argv = {"wtype", "-s", "150"};
    for (const std::string& arg : wtype_arguments(keys))
        argv.push_back(arg);
    if (pid_t child = run_as_user(argv); child > 0)
        ::waitpid(child, nullptr, 0);
}

void wayland_session::close_terminal()
{
    if (emulator_ > 0) {
        end_process_group(emulator_);
        emulator_ = -1;
    }
}

}  // namespace testing_support
