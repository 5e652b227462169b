#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

#include "support/emulator_terminal.h"

namespace testing_support {

// A virtual X display (Xvfb) with a terminal emulator on it, and real key
// presses sent to the emulator through the XTEST extension (xdotool), as an
// operator's keyboard would send them.
class x_session {
public:
    // Starts the display; problem() tells what is missing when it cannot.
    x_session();
    ~x_session();
    x_session(const x_session&) = delete;
    x_session& operator=(const x_session&) = delete;
    const std::string& problem() const { return problem_; }

    // Runs `command` (a shell command line) in the emulator started by
    // `emulator` (its argv up to the option that takes the command, such as
    // xterm's -e), and gives the emulator's window the keyboard focus. The
    // command starts only once the emulator has answered a device
    // attributes query, so a program that asks the terminal something finds
    // it ready, however slowly the emulator came up.
    bool start(std::vector<std::string> emulator, const std::string& command);
    // Starts `argv` on the display, waits for its window (found by its name)
    // and gives it the keyboard focus.
    bool start_window(std::vector<std::string> argv, const std::string& window_name);
    // Waits until the program in the emulator waits for a key (see
    // emulator_terminal.h).
    bool wait_for_key_wait(int timeout_ms = 10000);
    // Presses keys by their X names, such as Return, ctrl+c, KP_7.
    void press(const std::string& keys);
    // Types text as key presses.
    void type(const std::string& text);
    // The window's title as the emulator shows it now.
    std::string window_title();
    // Ends the emulator (or the program started with its window) if it is
    // still running.
    void close_terminal();

private:
    bool start_server(std::chrono::steady_clock::time_point deadline);
    void stop_server();
    bool tool(std::vector<std::string> argv, std::string* output = nullptr);

    std::string display_;
    std::string scratch_;   // holds the name of the emulator's terminal
    std::string terminal_;  // that name, once the command has started
    std::string window_;
    std::string problem_;
    pid_t server_ = -1;
    pid_t emulator_ = -1;
};

// How long the virtual display may take to come up, all attempts together;
// the tests' own time limit is set well beyond it.
inline constexpr int display_start_ms = 120000;

}  // namespace testing_support
