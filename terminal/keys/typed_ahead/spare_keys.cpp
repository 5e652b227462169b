#include "terminal/keys/typed_ahead/spare_keys.h"

#include <algorithm>

#include "terminal/bytes.h"

namespace terminal {

namespace {

bool is_late_answers_end(const decoded& unit)
{
    const auto* a = std::get_if<answered>(&unit);
    return a && a->reply.kind == terminal_answer::primary_attributes;
}

// Edits the held bytes from `from` on into `editor`, as the line mode takes
// them, until a read ends or a signal character comes, or the bytes run out
// (a key cut short left while the terminal is sending): how many it took,
// and how many ends of late answers it dropped. Each unit of the grammar
// goes whole: an answer is dropped, a key report types what the terminal
// sends for the key in its plain mode, the rest goes as it came.
struct edited {
    std::size_t taken = 0;
    int late_answers = 0;
};

edited edit(line_editor& editor, const held_bytes& bytes, std::size_t from, const spare_keys::terminal_found& terminal,
            spare_keys::terminal_is is)
{
    edited got{from, 0};
    auto held = bytes.held();
    while (got.taken < held.size() && !editor.has_read() && !editor.signalled()) {
        decoded unit = decode(held.subspan(got.taken), is == spare_keys::terminal_is::sending, terminal.setup);
        if (std::holds_alternative<cut_short>(unit))
            break;
        // A byte at the least, so that each turn moves on.
        auto sent = held.subspan(got.taken, std::max<std::size_t>(length_of(unit), 1));
        held_bytes::run first = bytes.run_at(got.taken);
        if (std::holds_alternative<answered>(unit)) {
            got.late_answers += is_late_answers_end(unit);
        } else if (!first.line_mode && first.bytes.size() >= sent.size()) {
            editor.type(terminal.reports_typed ? bytes_of(text_typed_by(unit, sent, terminal.setup)) : sent);
        } else {
            // Bytes the line mode took, and maybe some it did not around
            // them, each as what it is.
            for (std::size_t k = 0; k < sent.size(); k++) {
                held_bytes::run run = bytes.run_at(got.taken + k);
                if (run.line_mode)
                    editor.taken(sent[k], run.shown);
                else
                    editor.type(sent.subspan(k, 1));
            }
        }
        got.taken += sent.size();
    }
    got.taken -= from;
    return got;
}

}  // namespace

std::optional<key_code> take_unit(held_bytes& bytes, const decoded& unit)
{
    bytes.drop_front(length_of(unit));
    if (is_late_answers_end(unit))
        bytes.late_answers_came();
    const auto* p = std::get_if<pressed>(&unit);
    if (!p)
        return std::nullopt;
    key_code code = code_of(p->key);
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
        if (std::holds_alternative<cut_short>(unit))
            return std::nullopt;
        if (std::optional<key_code> code = take_unit(bytes_, unit))
            return code;
    }
    return std::nullopt;
}

std::optional<spare_keys::typed> spare_keys::take_read(terminal_is terminal, int column)
{
    if (!terminal_ || !terminal_->for_the_readers || (bytes_.empty() && !editor_->holds_a_line()))
        return std::nullopt;
    line_editor& editor = *editor_;
    editor.begin_at(column);
    // Without its line editing, the line mode hands on whatever has come.
    if (!terminal_->mode.editing)
        terminal = terminal_is::done;
    edited got = edit(editor, bytes_, 0, *terminal_, terminal);
    bytes_.drop_front(got.taken);
    for (int k = 0; k < got.late_answers; k++)
        bytes_.late_answers_came();
    // With nothing more to come, the last line typed ends the last read, as
    // when it was typed last at the prompt and the line mode gave the
    // reader what it had.
    bool goes_on = !editor.has_read() && !editor.signalled();
    typed_lines lines = goes_on && terminal == terminal_is::done ? editor.finish() : editor.take();
    typed step{std::move(lines.echo), std::nullopt, std::nullopt};
    if (!lines.signals.empty())
        step.signal = lines.signals.front();
    if (!lines.reads.empty())
        step.read = std::move(lines.reads.front());
    if (step.echo.empty() && !step.signal && !step.read)
        return std::nullopt;
    return step;
}

bool spare_keys::end_inside_a_line() const
{
    if (!terminal_ || !terminal_->for_the_readers || !terminal_->mode.editing)
        return false;
    line_editor editor = *editor_;
    std::size_t at = 0;
    for (;;) {
        std::size_t taken = edit(editor, bytes_, at, *terminal_, terminal_is::sending).taken;
        editor.take();
        at += taken;
        if (taken == 0 || at == bytes_.size())
            break;
    }
    return editor.holds_a_line() || at < bytes_.size();
}

void spare_keys::discard()
{
    bytes_.clear();
    if (terminal_)
        editor_.emplace(terminal_->mode);
}

}  // namespace terminal
