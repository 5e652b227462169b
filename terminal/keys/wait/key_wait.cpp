#include "terminal/keys/wait/key_wait.h"

#include <chrono>
#include <optional>
#include <utility>

#include "terminal/input/line_source.h"
#include "terminal/keys/typed_ahead/typed_ahead.h"
#include "terminal/keys/port/key_terminal.h"
#include "terminal/keys/wait/wait_loop.h"
#include "terminal/output/output.h"

namespace terminal {

namespace {

// For the whole run: one wait leaves here what the next one takes up.
kept_between_waits kept;

int milliseconds_until(byte_source::clock::time_point due)
{
    auto left = std::chrono::ceil<std::chrono::milliseconds>(due - byte_source::clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// The terminal held for the readers is let go once nothing holds it.
bool settle_the_terminal()
{
    if (!kept.held)
        return true;
    bool settled = kept.held->settle();
    if (!kept.held->held())
        kept.held.reset();
    return settled;
}

// The spare keys as standard input's readers take them, a read at a time;
// a line they begin and do not end is typed on at the terminal held in the
// key mode, edited and shown as the line mode would, until it ends.
class spare_reads final : public typed_ahead {
public:
    bool next(std::string& read) override
    {
        bool quiet = false;
        for (;;) {
            key_terminal* tty = kept.held.get();
            using is = spare_keys::terminal_is;
            is terminal = !tty ? is::done : quiet ? is::quiet : is::sending;
            while (std::optional<spare_keys::typed> typed = kept.spare.take_read(terminal, cout.column())) {
                act_on(kept, *typed);
                if (typed->read) {
                    read = std::move(*typed->read);
                    settle_the_terminal();
                    return true;
                }
            }
            if (!tty)
                return false;
            // What is left of the keys, if anything, is a key cut short,
            // whose rest is given the time an escape sequence's has.
            bool cut_short = !kept.spare.bytes().empty();
            bool line_begun = kept.spare.end_inside_a_line();
            int timeout_ms = cut_short ? escape_timeout_ms : -1;
            if (!line_begun) {
                // Held for late answers alone, or for nothing: the keys still
                // coming are the readers' first, the terminal maybe given
                // back; while held, it is read until the answers are due.
                settle_the_terminal();
                if (!kept.held)
                    continue;
                timeout_ms = milliseconds_until(kept.late_answers_due);
            }
            byte_source::arrival got = tty->read_on(timeout_ms);
            if (got == byte_source::arrival::failed) {
                settle_the_terminal();
                return false;
            }
            quiet = got == byte_source::arrival::quiet;
        }
    }

    // A refusal throws them away, those still coming too, and nothing holds
    // the terminal for them.
    void discard() override
    {
        kept.spare.discard();
        settle_the_terminal();
        kept.spare.discard();
    }
};
spare_reads spare_for_input;

}  // namespace

int getch()
{
    if (kept.second_code >= 0)
        return std::exchange(kept.second_code, -1);
    cout.flush();
    // A paste thrown away (the table full) must not decide.
    input.finish_discard();
    // A terminal that failed is not taken again: the program is ending.
    if (kept.failed)
        return -1;
    input.take_first(spare_for_input);
    std::optional<key_code> code = kept.spare.take_key();
    if (!code) {
        if (!kept.held)
            kept.held = std::make_unique<key_terminal>(kept);
        key_terminal& tty = *kept.held;
        if (!tty) {
            kept.held.reset();
            return -1;
        }
        tty.find_key_reports();
        code = tty.next_key();
        if (!settle_the_terminal() || code->first < 0)
            return -1;
    } else if (!settle_the_terminal()) {
        return -1;
    }
    if (code->first == 0)
        kept.second_code = code->second;
    return code->first;
}

// Keys typed during the query round are kept for the first wait.
terminal_description describe_terminal()
{
    if (!kept.held)
        kept.held = std::make_unique<key_terminal>(kept);
    if (!*kept.held) {
        kept.held.reset();
        return {key_reports::plain, ""};
    }
    kept.held->find_key_reports();
    terminal_description found{kept.held->reports(), kept.held->terminal_name()};
    settle_the_terminal();
    return found;
}

bool terminal_failed()
{
    return kept.failed;
}

bool give_the_terminal_back()
{
    if (!kept.held)
        return true;
    bool given_back = kept.held->give_back();
    kept.held.reset();
    return given_back;
}

}  // namespace terminal
