#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

// The Linux console, the kernel's own virtual terminal, as on a server
// without a desktop: Debian's kernel booted under QEMU (software emulation,
// no KVM needed), a command run on tty1 from a small initramfs, with tty1 as
// its controlling terminal, and real key presses through QEMU's emulated
// PS/2 keyboard, read with the kernel's built-in US keymap.
//
// The guest tells the host what happens on its first serial port (the
// report): each switch of tty1 to and from the key mode, and whatever the
// command's epilogue prints. What the command writes to `guest_recording`
// (its second serial port, set raw) arrives in the host file recording().
class console_session {
public:
    // Finds QEMU, the kernel (`kernel`, a vmlinuz) and busybox; problem()
    // says what is missing.
    explicit console_session(const std::string& kernel);
    ~console_session();
    console_session(const console_session&) = delete;
    console_session& operator=(const console_session&) = delete;
    const std::string& problem() const { return problem_; }

    // Boots with `programs` (host paths, in /bin by their names, with the
    // libraries they need) and runs the shell command `command` on tty1;
    // once it ends, `epilogue`, a shell command whose output goes to the
    // report, and the guest powers off.
    bool start(const std::vector<std::string>& programs, const std::string& command,
               const std::string& epilogue = "");
    static constexpr const char* guest_recording = "/dev/ttyS1";
    const std::string& recording() const { return recording_; }
    // Waits until tty1 is in the key mode (line editing, echo and signals
    // off), as the guest last reported it.
    bool wait_for_key_wait(int timeout_ms = 60000);
    // Presses keys by their X names, as x_session does (ctrl+a, KP_7, 79),
    // each group held together, the groups one after the other.
    bool press(const std::string& keys);
    // Waits until the report holds `text`; the report so far.
    bool wait_for_report(const std::string& text, int timeout_ms = 120000);
    std::string report() const;
    // Powers the guest off, if it still runs.
    void close_terminal();

private:
    bool monitor(const std::string& command);

    std::string kernel_;
    std::string qemu_;
    std::string busybox_;
    std::string scratch_;
    std::string report_;
    std::string recording_;
    std::string problem_;
    pid_t qemu_pid_ = -1;
    int monitor_ = -1;
};

// The QEMU key names (qcodes) of a group of X key names joined by +, such
// as ctrl+KP_Multiply: ctrl-kp_multiply. Empty for a name it does not know.
std::string qemu_keys(const std::string& x_keys);

}  // namespace testing_support
