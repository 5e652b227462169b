#include "terminal/keys/wait_loop.h"

#include <algorithm>
#include <chrono>

#include "terminal/keys/spare_keys.h"

namespace terminal {

namespace {

// Whether the bytes held end in a key or answer cut short, with more to
// come: decoded on from the last unit already found whole, so that however
// long a paste grows, each byte of it is decoded once here.
class cut_short_end {
public:
    bool at(const held_bytes& bytes, const decoder_setup& setup)
    {
        auto held = bytes.held();
        while (whole_ < held.size()) {
            decoded unit = decode(held.subspan(whole_), true, setup);
            if (unit.kind == decoded::need_more)
                return true;
            whole_ += unit.length;
        }
        return false;
    }

private:
    std::size_t whole_ = 0;  // the bytes held from the front that make up whole units
};

}  // namespace

key_code wait_for_key(byte_source& source, held_bytes& bytes, const decoder_setup& setup)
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
                timeout_ms = source.milliseconds_until(answer_due);
            }
            byte_source::arrival got = timeout_ms == 0 ? byte_source::arrival::quiet : source.read(bytes, timeout_ms);
            if (got == byte_source::arrival::failed)
                return {-1, -1};
            more_may_come = got == byte_source::arrival::bytes && !(answer && source.milliseconds_until(answer_due) == 0);
            continue;
        }
        more_may_come = true;
        answer_due = no_answer_begun;
        if (std::optional<key_code> code = take_unit(bytes, unit))
            return *code;
    }
}

bool switch_back(terminal_port& tty, held_bytes& bytes, const decoder_setup& setup)
{
    if (tty.lost())
        return tty.restore();
    auto due = tty.now() + std::chrono::milliseconds(longest_switch_back_ms);
    cut_short_end end;
    while (tty.now() < due) {
        int timeout_ms = end.at(bytes, setup) ? std::min(escape_timeout_ms, tty.milliseconds_until(due)) : 0;
        if (tty.read(bytes, timeout_ms) != byte_source::arrival::bytes)
            break;
    }
    // Bytes that came in the instant before the switch, after the last look,
    // are neither read nor taken by the line mode as typed: it hands them on
    // first and whole as one read, untranslated, and counts them. Looked for
    // only after the switch, so that none can slip in between. (A line that
    // came whole in that same instant, already shown by the line mode, would
    // be taken with them and shown again: a window too narrow to close.) A
    // terminal lost meanwhile, to a stop, is not read.
    bool held = !tty.lost();
    bool restored = tty.restore();
    if (held && tty.pending() > 0)
        tty.read(bytes, 0);
    return restored;
}

}  // namespace terminal
