#include "terminal/keys/wait_loop.h"

#include <algorithm>
#include <chrono>

#include "terminal/bytes.h"

namespace terminal {

key_code wait_for_key(byte_source& source, wait_bytes& bytes, const decoder_setup& setup)
{
    bool more_may_come = true;
    // An answer has the answer timeout from the moment its first bytes tell
    // it from a key (ESC [ ?, ESC [ >, ESC P >) on, however the rest
    // trickles in: a terminal that never ends one cannot hold the wait.
    constexpr auto no_answer_begun = byte_source::clock::time_point::max();
    auto answer_due = no_answer_begun;
    for (;;) {
        decoded unit = decode(bytes.held(), more_may_come, setup);
        if (unit.kind == decoded::need_more) {
            bool answer = unit.answer_begun;
            int timeout_ms = bytes.empty() ? -1 : escape_timeout_ms;
            if (answer) {
                if (answer_due == no_answer_begun)
                    answer_due = source.now() + std::chrono::milliseconds(answer_timeout_ms);
                timeout_ms = milliseconds_until(answer_due, source);
            }
            byte_source::arrival got = timeout_ms == 0 ? byte_source::arrival::quiet : source.read(bytes, timeout_ms);
            if (got == byte_source::arrival::failed)
                return {-1, -1};
            more_may_come = got == byte_source::arrival::bytes && !(answer && milliseconds_until(answer_due, source) == 0);
            continue;
        }
        bytes.drop_front(unit.length);
        more_may_come = true;
        answer_due = no_answer_begun;
        if (unit.kind == decoded::press) {
            key_code code = code_of(unit.key);
            if (code.exists())
                return code;
        }
    }
}

bool switch_back(terminal_port& tty, wait_bytes& bytes)
{
    if (!tty.in_key_mode())
        return tty.leave_key_mode();
    auto due = tty.now() + std::chrono::milliseconds(longest_switch_back_ms);
    while (tty.now() < due && tty.read(bytes, 0) == byte_source::arrival::bytes) {
    }
    std::size_t arrived = tty.pending();
    bool restored = tty.leave_key_mode();
    if (arrived > 0)
        tty.read(bytes, 0);
    return restored;
}

typed_lines take_spare_keys(wait_bytes& bytes, bool key_reports_on, const decoder_setup& setup,
                       const line_discipline& mode)
{
    line_editor editor(mode);
    for (const wait_bytes::run& run : bytes.take_all()) {
        auto rest = bytes_of(run.bytes);
        if (run.line_mode) {
            editor.taken(rest);
            continue;
        }
        while (!rest.empty()) {
            decoded unit = decode(rest, false, setup);
            // Nothing needs more once no more may come; a byte at a time at
            // least, all the same.
            std::size_t length = std::max<std::size_t>(unit.length, 1);
            auto unit_bytes = rest.first(length);
            if (unit.kind != decoded::answer) {
                if (key_reports_on) {
                    editor.type(bytes_of(text_typed_by(unit_bytes, setup)));
                } else {
                    editor.type(unit_bytes);
                }
            }
            rest = rest.subspan(length);
        }
    }
    return editor.finish();
}

}  // namespace terminal
