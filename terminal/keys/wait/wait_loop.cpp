#include "terminal/keys/wait/wait_loop.h"

#include <algorithm>
#include <chrono>

#include "terminal/keys/typed_ahead/spare_keys.h"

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
            if (std::holds_alternative<cut_short>(unit))
                return true;
            whole_ += length_of(unit);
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
        if (const auto* cut = std::get_if<cut_short>(&unit)) {
            bool answer = cut->answer_begun;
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

void take_what_keeps_coming(terminal_port& tty, held_bytes& bytes, const decoder_setup& setup)
{
    if (tty.lost())
        return;
    auto due = tty.now() + std::chrono::milliseconds(longest_switch_back_ms);
    cut_short_end end;
    while (tty.now() < due) {
        int timeout_ms = end.at(bytes, setup) ? std::min(escape_timeout_ms, tty.milliseconds_until(due)) : 0;
        if (tty.read(bytes, timeout_ms) != byte_source::arrival::bytes)
            break;
    }
}

namespace {

// The read ends as only a line the line mode took ends: with a line end,
// which a key typed in the key mode sends raw (Enter as CR). The end of
// file ends a read too, with nothing after what was typed: that rarer
// read is taken as keys typed.
bool ends_as_a_line(std::span<const unsigned char> read, const line_discipline& mode)
{
    if (!mode.editing || read.empty())
        return false;
    unsigned char last = read.back();
    return last == '\n' || (mode.end_of_line != 0 && last == mode.end_of_line) ||
           (mode.extensions && mode.end_of_line_2 != 0 && last == mode.end_of_line_2);
}

}  // namespace

bool give_back(terminal_port& tty, held_bytes& bytes, const line_discipline& mode)
{
    bool held = !tty.lost();
    bool restored = tty.restore();
    if (!held || tty.pending() == 0)
        return restored;
    // Looked for only after the switch, so that nothing can slip in
    // between; the one read taken is the first the line mode gives.
    held_bytes came;
    tty.read(came, 0);
    if (ends_as_a_line(came.held(), mode))
        bytes.receive_shown_line(came.held());
    else
        bytes.receive(came.held());
    return restored;
}

bool switch_back(terminal_port& tty, held_bytes& bytes, const decoder_setup& setup, const line_discipline& mode)
{
    take_what_keeps_coming(tty, bytes, setup);
    if (tty.lost())
        return tty.restore();
    return give_back(tty, bytes, mode);
}

}  // namespace terminal
