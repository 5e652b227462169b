#include "terminal/keys/wait/key_wait.h"

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include "terminal/input/line_source.h"
#include "terminal/keys/port/key_terminal.h"
#include "terminal/keys/typed_ahead/typed_ahead.h"
#include "terminal/keys/wait/wait_loop.h"
#include "terminal/output/output.h"

namespace terminal {

namespace {

// What a run keeps from one key wait to the next, from the first wait until
// the program ends: the keys read and not used (for the readers of
// standard input, or the next wait, with answers among them still to
// drop), what the query round found (the terminal is asked once per run),
// until when answers it did not give in time are still awaited, the
// extended code of a key whose code is 0, for the next getch, and the
// terminal itself while a wait leaves it held in the key mode for the
// readers.
struct kept_between_waits {
    spare_keys spare;
    std::optional<report_switches> reports;
    byte_source::clock::time_point late_answers_due{};
    int second_code = -1;
    std::unique_ptr<key_terminal> held;
};
kept_between_waits kept;

// The terminal held for a wait, taken now when no wait holds it already:
// none when there is none to take.
key_terminal* the_terminal()
{
    if (!kept.held)
        kept.held = std::make_unique<key_terminal>(kept.spare);
    if (!*kept.held)
        kept.held.reset();
    return kept.held.get();
}

// Asked once per run; answers it does not give in time are awaited among
// the keys a while longer.
void find_key_reports(key_terminal& tty)
{
    if (kept.reports)
        return;
    kept.reports = tty.ask_for_key_reports();
    if (kept.reports && kept.spare.bytes().awaits_late_answers())
        kept.late_answers_due = byte_source::clock::now() + std::chrono::milliseconds(late_answers_ms);
}

// The way out of a wait, or of a reader's line: the keys still coming
// taken, and the terminal kept in the key mode for the readers while they
// are to go on typing a line the keys began, or answers asked for are
// still to come; else given back, and let go.
bool settle_the_terminal()
{
    if (!kept.held)
        return true;
    key_terminal& tty = *kept.held;
    if (tty.take_what_keeps_coming())
        kept.late_answers_due = byte_source::clock::now() + std::chrono::milliseconds(late_answers_ms);
    bool late_answers = kept.spare.bytes().awaits_late_answers() && byte_source::clock::now() < kept.late_answers_due;
    bool settled = kept.spare.end_inside_a_line() || late_answers ? tty.keep() : tty.give_back();
    if (!tty.kept())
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
                act_on(*typed);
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
                timeout_ms = byte_source::milliseconds_between(byte_source::clock::now(), kept.late_answers_due);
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
    if (key_terminal::failed())
        return -1;
    input.take_first(spare_for_input);
    std::optional<key_code> code = kept.spare.take_key();
    if (!code) {
        key_terminal* tty = the_terminal();
        if (!tty)
            return -1;
        find_key_reports(*tty);
        code = tty->next_key(kept.reports.value_or(report_switches{}));
        kept.spare.found(tty->as_found());
    }
    // A terminal that fails on the way out takes the key with it: the
    // program is ending, as the failure told.
    if (!settle_the_terminal() || key_terminal::failed() || code->first < 0)
        return -1;
    if (code->first == 0)
        kept.second_code = code->second;
    return code->first;
}

// Keys typed during the query round are kept for the first wait.
terminal_description describe_terminal()
{
    key_terminal* tty = the_terminal();
    if (!tty)
        return {key_reports::plain, ""};
    find_key_reports(*tty);
    settle_the_terminal();
    report_switches found = kept.reports.value_or(report_switches{});
    return {found.reports, found.terminal};
}

bool terminal_failed()
{
    return key_terminal::failed();
}

bool give_the_terminal_back()
{
    if (!kept.held)
        return true;
    bool given_back = kept.held->release();
    kept.held.reset();
    return given_back;
}

}  // namespace terminal
