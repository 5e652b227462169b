#include "terminal/keys/key_wait.h"

#include <optional>
#include <utility>

#include "terminal/input/line_source.h"
#include "terminal/input/typed_ahead.h"
#include "terminal/keys/key_terminal.h"
#include "terminal/output/output.h"

namespace terminal {

namespace {

// For the whole run: one wait leaves here what the next one takes up.
kept_between_waits kept;

// The spare keys as standard input's readers take them, a read at a time.
class spare_reads final : public typed_ahead {
public:
    bool next(std::string& read) override
    {
        while (std::optional<spare_keys::typed> typed = kept.spare.take_read()) {
            act_on(kept, *typed);
            if (typed->read) {
                read = std::move(*typed->read);
                return true;
            }
        }
        return false;
    }
    void discard() override { kept.spare.discard(); }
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
        key_terminal tty(kept);
        if (!tty)
            return -1;
        tty.find_key_reports();
        code = tty.next_key();
        if (!tty.put_back() || code->first < 0)
            return -1;
    }
    if (code->first == 0)
        kept.second_code = code->second;
    return code->first;
}

// Keys typed during the query round are kept for the first wait.
terminal_description describe_terminal()
{
    key_terminal tty(kept);
    if (!tty)
        return {key_reports::plain, ""};
    tty.find_key_reports();
    tty.put_back();
    return {tty.reports(), tty.terminal_name()};
}

bool terminal_failed()
{
    return kept.failed;
}

}  // namespace terminal
