#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

// A headless Wayland compositor (sway) with a terminal emulator in it, and
// key presses sent to the emulator through the virtual-keyboard protocol
// (wtype). sway refuses to run as root: the compositor, the emulator and
// what runs in it are the unprivileged user nobody's.
//
// A virtual keyboard has no layout: each key is the keysym it sends. press
// takes the keys by their X names, as x_session does, and sends for each
// what the US layout gives for it: Shift with a character key sends the
// shifted character, Caps Lock the capital letter, and the keypad keys
// their digit or navigation keysym as Num Lock and Shift stand.
class wayland_session {
public:
    // Starts the compositor; problem() tells what is missing when it cannot.
    wayland_session();
    ~wayland_session();
    wayland_session(const wayland_session&) = delete;
    wayland_session& operator=(const wayland_session&) = delete;
    const std::string& problem() const { return problem_; }

    // Runs `command` in the emulator started by `emulator` (its argv up to
    // the command), once the emulator has answered a device attributes
    // query. The compositor gives the new window the keyboard focus.
    bool start(std::vector<std::string> emulator, const std::string& command);
    bool wait_for_key_wait(int timeout_ms = 10000);
    void press(const std::string& keys);
    void close_terminal();
    // A directory the emulator's programs may write to.
    const std::string& shared_directory() const { return runtime_; }

private:
    pid_t run_as_user(std::vector<std::string> argv);

    std::string runtime_;  // the user's XDG_RUNTIME_DIR, the compositor's socket in it
    std::string display_;
    std::string terminal_;
    std::string problem_;
    pid_t compositor_ = -1;
    pid_t emulator_ = -1;
};

}  // namespace testing_support
