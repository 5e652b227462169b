#include "terminal/keys/port/key_terminal.h"

#include <cstdio>
#include <windows.h>

#include "terminal/keys/decoding/console_keys.h"
#include "terminal/keys/port/key_terminal_state.h"
#include "terminal/output/output.h"

namespace terminal {

namespace {

// Shared with the console control handler, which runs on a thread of its
// own while the wait reads key events.
HANDLE console_input = INVALID_HANDLE_VALUE;
DWORD found_console_mode = 0;
// A console that failed once is not taken again in this run.
bool console_failed = false;

// The console's own mode, put back: when the wait ends, and before the
// process ends on Ctrl+Break or with its console window closed.
BOOL WINAPI put_console_back(DWORD)
{
    ::SetConsoleMode(console_input, found_console_mode);
    return FALSE;  // then the default action: the process ends
}

}  // namespace

// The console's input, for one wait.
struct key_terminal::device {
    device() = default;
    ~device() { give_back(); }
    device(const device&) = delete;
    device& operator=(const device&) = delete;

    terminal_state state = terminal_state::no_terminal;

    void take(terminal_event event) { state = after(state, event); }

    // Something the console would not do: told at once, and the program
    // ends after this wait. `error` is GetLastError's, taken at once after
    // the call that failed, before anything else can set it.
    void fail(const char* what, DWORD error)
    {
        char reason[40];
        std::snprintf(reason, sizeof reason, "erro %lu do Windows", error);
        fail_because(what, reason);
    }
    void fail_because(const char* what, const char* reason)
    {
        console_failed = true;
        tell_failure(what, reason, the_program_ends);
    }

    // The console's own mode back, on every way out of the wait.
    bool give_back()
    {
        if (state == terminal_state::key_mode) {
            constexpr char what[] = "devolver o console ao modo em que estava";
            DWORD now = 0;
            bool restored = false;
            if (!::SetConsoleMode(console_input, found_console_mode) || !::GetConsoleMode(console_input, &now))
                fail(what, ::GetLastError());
            else if (now != found_console_mode)
                fail_because(what, "o console tomou so parte do modo");
            else
                restored = true;
            take(restored ? terminal_event::put_back : terminal_event::put_back_failed);
        }
        if (console_input != INVALID_HANDLE_VALUE) {
            ::SetConsoleCtrlHandler(put_console_back, FALSE);
            ::CloseHandle(console_input);
            console_input = INVALID_HANDLE_VALUE;
        }
        return state != terminal_state::give_back_failed;
    }
};

// Key events after the deciding one stay in the console for the next read,
// a line reader's or a wait's: there is nothing to keep between waits.
// Without a console (a detached process, or one started with no console
// window) the wait has no key to read; a console that is there but cannot
// be opened or read is a failure, told.
key_terminal::key_terminal(spare_keys&) : device_(std::make_unique<device>())
{
    device& d = *device_;
    // The console's input itself, also when standard input is redirected.
    console_input = ::CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
    if (console_input == INVALID_HANDLE_VALUE) {
        DWORD error = ::GetLastError();
        if (::GetConsoleWindow() != nullptr)
            d.fail("abrir o console", error);
        return;
    }
    if (!::GetConsoleMode(console_input, &found_console_mode)) {
        d.fail("ler o modo do console", ::GetLastError());
        ::CloseHandle(console_input);
        console_input = INVALID_HANDLE_VALUE;
        return;
    }
    d.take(terminal_event::found);
    DWORD mode = found_console_mode;
    mode &= ~ENABLE_LINE_INPUT;       // each key at once, not a line at a time
    mode &= ~ENABLE_ECHO_INPUT;       // the key is not shown
    mode &= ~ENABLE_PROCESSED_INPUT;  // Ctrl+C is a key, not an interrupt
    ::SetConsoleCtrlHandler(put_console_back, TRUE);
    if (!::SetConsoleMode(console_input, mode)) {
        d.fail("passar o console ao modo de tecla", ::GetLastError());
        d.take(terminal_event::put_back);  // nothing was changed
        d.give_back();
        return;
    }
    d.take(terminal_event::switched_on);
}

key_terminal::~key_terminal() = default;

key_terminal::operator bool() const
{
    return device_->state == terminal_state::key_mode;
}

// The console reports every key as an event with its scan code: there is
// nothing to ask, and nothing to switch on.
std::optional<report_switches> key_terminal::ask_for_key_reports()
{
    return report_switches{key_reports::console, "", "", ""};
}

// Key events until one presses a key with a code.
key_code key_terminal::next_key(const report_switches&)
{
    if (device_->state != terminal_state::key_mode)
        return {-1, -1};
    for (;;) {
        INPUT_RECORD record;
        DWORD got = 0;
        if (!::ReadConsoleInputW(console_input, &record, 1, &got)) {
            device_->fail("ler o console", ::GetLastError());
            return {-1, -1};
        }
        if (got != 1) {
            device_->fail_because("ler o console", "nenhum evento lido");
            return {-1, -1};
        }
        if (record.EventType != KEY_EVENT)
            continue;
        const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
        std::optional<key_press> press = press_of({k.bKeyDown != FALSE, k.wVirtualKeyCode, k.wVirtualScanCode,
                                                   k.dwControlKeyState,
                                                   static_cast<char16_t>(k.uChar.UnicodeChar)});
        if (!press)
            continue;
        key_code code = code_of(*press);
        if (code.exists())
            return code;
    }
}

// The console keeps what follows the key itself, as key events for
// whoever reads it next: no byte is read ahead, and nothing is held for the
// readers.
spare_keys::terminal_found key_terminal::as_found() const
{
    return {line_discipline{}, decoder_setup{0x7f}, false, false};
}

bool key_terminal::take_what_keeps_coming()
{
    return false;
}

bool key_terminal::keep()
{
    return give_back();
}

bool key_terminal::give_back()
{
    return device_->give_back();
}

bool key_terminal::release()
{
    return device_->give_back();
}

bool key_terminal::kept() const
{
    return false;
}

byte_source::arrival key_terminal::read_on(int)
{
    return byte_source::arrival::failed;
}

bool key_terminal::failed()
{
    return console_failed;
}

void give_back_the_terminal_at_once() noexcept
{
    if (console_input != INVALID_HANDLE_VALUE)
        ::SetConsoleMode(console_input, found_console_mode);
}

// The console keeps the key events a wait did not read, for whoever reads
// it next: no wait keeps keys for the readers, and nothing comes here.
void act_on(const spare_keys::typed&) {}

}  // namespace terminal
