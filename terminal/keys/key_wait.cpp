#include "terminal/keys/key_wait.h"

#include "terminal/input/line_source.h"
#include "terminal/keys/key_terminal.h"
#include "terminal/output/output.h"

namespace terminal {

namespace {

// For the whole run: one wait leaves here what the next one takes up.
kept_between_waits kept;

}  // namespace

int getch(spare_keys spare)
{
    if (kept.second_code >= 0) {
        int code = kept.second_code;
        kept.second_code = -1;
        return code;
    }
    cout.flush();
    // A paste thrown away (the table full) must not decide.
    input.finish_discard();
    // A terminal that failed is not taken again: the program is ending.
    if (kept.failed)
        return -1;
    key_terminal tty(kept);
    if (!tty)
        return -1;
    tty.find_key_reports();
    key_code code = tty.next_key();
    bool handing_on = spare == spare_keys::hand_on && code.first >= 0;
    if (!tty.put_back(handing_on) || code.first < 0)
        return -1;
    if (handing_on)
        tty.hand_on(input);
    if (code.first == 0)
        kept.second_code = code.second;
    return code.first;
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
