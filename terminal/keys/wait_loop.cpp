#include "terminal/keys/wait_loop.h"

#include <algorithm>
#include <chrono>

#include "terminal/keys/wait_classifier.h"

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
        wait_unit unit = classify(bytes.held(), more_may_come, setup);
        if (const auto* incomplete = std::get_if<incomplete_unit>(&unit)) {
            bool answer = incomplete->answer_started;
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
        bytes.drop_front(length_of(unit));
        more_may_come = true;
        answer_due = no_answer_begun;
        if (const auto* k = std::get_if<key_unit>(&unit)) {
            key_code code = code_of(k->press.which, k->press.modifiers, k->press.caps_lock);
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
        auto rest = std::span(reinterpret_cast<const unsigned char*>(run.bytes.data()), run.bytes.size());
        if (run.line_mode) {
            editor.taken(rest);
            continue;
        }
        while (!rest.empty()) {
            wait_unit unit = classify(rest, false, setup);
            // Nothing is incomplete once no more may come; a byte at a time
            // at least, all the same.
            std::size_t length = std::max<std::size_t>(length_of(unit), 1);
            auto unit_bytes = rest.first(length);
            if (!std::holds_alternative<answer_unit>(unit)) {
                if (key_reports_on) {
                    std::string text = text_typed_by(unit_bytes, setup);
                    editor.type(std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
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
