#include "terminal/keys/spare_keys.h"

#include <algorithm>

#include "terminal/bytes.h"

namespace terminal {

std::optional<key_code> take_unit(held_bytes& bytes, const decoded& unit)
{
    bytes.drop_front(unit.length);
    if (unit.kind != decoded::press)
        return std::nullopt;
    key_code code = code_of(unit.key);
    return code.exists() ? std::optional(code) : std::nullopt;
}

void spare_keys::found(const terminal_found& terminal)
{
    terminal_ = terminal;
    if (!editor_ || !editor_->holds_a_line())
        editor_.emplace(terminal.mode);
}

decoder_setup spare_keys::setup() const
{
    return terminal_ ? terminal_->setup : decoder_setup{0x7f};
}

std::optional<key_code> spare_keys::take_key()
{
    const decoder_setup keys = setup();
    while (!bytes_.empty()) {
        decoded unit = decode(bytes_.held(), true, keys);
        if (unit.kind == decoded::need_more)
            return std::nullopt;
        if (std::optional<key_code> code = take_unit(bytes_, unit))
            return code;
    }
    return std::nullopt;
}

std::optional<spare_keys::typed> spare_keys::take_read()
{
    if (!terminal_ || !terminal_->for_the_readers || (bytes_.empty() && !editor_->holds_a_line()))
        return std::nullopt;
    line_editor& editor = *editor_;
    const decoder_setup& keys = terminal_->setup;
    while (!bytes_.empty() && !editor.has_read() && !editor.signalled()) {
        held_bytes::run run = bytes_.front();
        if (run.line_mode) {
            editor.taken(run.bytes[0]);
            bytes_.drop_front(1);
            continue;
        }
        // The switch back has waited for the rest of a key cut short: what
        // is there is all there is.
        decoded unit = decode(run.bytes, false, keys);
        // A byte at the least, so that each turn moves on.
        auto sent = run.bytes.first(std::max<std::size_t>(unit.length, 1));
        if (unit.kind != decoded::answer)
            editor.type(terminal_->reports_typed ? bytes_of(text_typed_by(unit, sent, keys)) : sent);
        bytes_.drop_front(sent.size());
    }
    // The last line typed ends the last read, as when it was typed last at
    // the prompt and the line mode gave the reader what it had.
    bool ended = !editor.has_read() && !editor.signalled();
    typed_lines got = ended ? editor.finish() : editor.take();
    typed step{std::move(got.echo), std::nullopt, std::nullopt};
    if (!got.signals.empty())
        step.signal = got.signals.front();
    if (!got.reads.empty())
        step.read = std::move(got.reads.front());
    return step;
}

void spare_keys::discard()
{
    bytes_.clear();
    if (terminal_)
        editor_.emplace(terminal_->mode);
}

}  // namespace terminal
