#include "terminal/key_wait.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "terminal/key_decoder.h"
#include "terminal/output.h"
#include "terminal/wait_mode.h"

namespace terminal {

namespace {

enum class arrival { byte, quiet, failed };

// One byte, and only one: bytes after the key stay with the terminal for
// whatever reads it next.
arrival read_byte(int tty, int timeout_ms, unsigned char& byte)
{
    for (;;) {
        pollfd ready{tty, POLLIN, 0};
        int events = ::poll(&ready, 1, timeout_ms);
        if (events < 0 && errno == EINTR)
            continue;
        if (events == 0)
            return arrival::quiet;
        if (events < 0)
            return arrival::failed;
        ssize_t got = ::read(tty, &byte, 1);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        return got == 1 ? arrival::byte : arrival::failed;
    }
}

// Reads until the bytes make up a key with a code; -1 when the terminal
// cannot be read.
key_code wait_for_key(int tty, const decoder_setup& setup)
{
    unsigned char bytes[64];
    std::size_t size = 0;
    bool more_may_come = true;
    for (;;) {
        decoded got = decode(std::span(bytes, size), more_may_come, setup);
        if (got.kind == decoded::need_more && size < sizeof bytes) {
            arrival a = read_byte(tty, size == 0 ? -1 : escape_timeout_ms, bytes[size]);
            if (a == arrival::failed)
                return {-1, -1};
            if (a == arrival::byte)
                size++;
            more_may_come = a == arrival::byte;
            continue;
        }
        if (got.kind == decoded::need_more)
            got = {decoded::skip, size, {}};  // longer than any key sends
        if (got.kind == decoded::press) {
            key_code code = code_of(got.key.which, got.key.modifiers, got.key.caps_lock);
            if (code.exists())
                return code;
        }
        size -= got.length;
        for (std::size_t k = 0; k < size; k++)
            bytes[k] = bytes[k + got.length];
        more_may_come = true;
    }
}

int second_code = -1;

}  // namespace

int getch()
{
    if (second_code >= 0) {
        int code = second_code;
        second_code = -1;
        return code;
    }
    cout.flush();

    int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0)
        return -1;
    termios found;
    if (!enter_wait_mode(tty, found)) {
        ::close(tty);
        return -1;
    }
    key_code code = wait_for_key(tty, {found.c_cc[VERASE]});
    bool restored = leave_wait_mode();
    ::close(tty);
    if (!restored)
        return -1;
    if (code.first == 0)
        second_code = code.second;
    return code.first;
}

}  // namespace terminal
