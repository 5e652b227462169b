#include "terminal/keys/wait_loop.h"

#include "terminal/keys/wait_classifier.h"

namespace terminal {

key_code wait_for_key(byte_source& source, wait_bytes& bytes, const decoder_setup& setup)
{
    bool more_may_come = true;
    for (;;) {
        wait_unit unit = classify(bytes.held(), more_may_come, setup);
        if (unit.kind == wait_unit::incomplete) {
            int timeout_ms = bytes.empty() ? -1 : unit.answer_started ? answer_timeout_ms : escape_timeout_ms;
            byte_source::arrival got = source.read(bytes, timeout_ms);
            if (got == byte_source::arrival::failed)
                return {-1, -1};
            more_may_come = got == byte_source::arrival::bytes;
            continue;
        }
        bytes.drop_front(unit.length);
        more_may_come = true;
        if (unit.kind == wait_unit::key) {
            key_code code = code_of(unit.press.which, unit.press.modifiers, unit.press.caps_lock);
            if (code.exists())
                return code;
        }
    }
}

wait_bytes::parts typed_beyond(wait_bytes& bytes, bool key_reports_on, const decoder_setup& setup)
{
    wait_bytes::parts held = bytes.take_all();
    std::string typed;
    auto rest = std::span(reinterpret_cast<const unsigned char*>(held.rest.data()), held.rest.size());
    while (!rest.empty()) {
        wait_unit unit = classify(rest, false, setup);
        auto unit_bytes = rest.first(unit.length);
        if (unit.kind != wait_unit::answer) {
            if (key_reports_on)
                typed += text_typed_by(unit_bytes, setup);
            else
                typed.append(reinterpret_cast<const char*>(unit_bytes.data()), unit_bytes.size());
        }
        rest = rest.subspan(unit.length);
    }
    held.rest = typed;
    return held;
}

}  // namespace terminal
