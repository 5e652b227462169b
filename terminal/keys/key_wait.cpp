#include "terminal/keys/key_wait.h"

#include "terminal/input/line_source.h"
#include "terminal/keys/key_session.h"
#include "terminal/output/output.h"

namespace terminal {

namespace {

int second_code = -1;

}  // namespace

int getch(spare_keys spare)
{
    if (second_code >= 0) {
        int code = second_code;
        second_code = -1;
        return code;
    }
    cout.flush();
    // A paste thrown away (the table full) must not decide.
    input.finish_discard();
    key_session session;
    if (!session)
        return -1;
    session.find_key_reports();
    key_code code = session.next_key();
    if (!session.close())
        return -1;
    if (spare == spare_keys::hand_on)
        session.hand_on(input);
    if (code.first == 0)
        second_code = code.second;
    return code.first;
}

terminal_description describe_terminal()
{
    key_session session;
    if (!session)
        return {key_reports::plain, ""};
    session.find_key_reports();
    return {session.reports(), session.terminal_name()};
}

}  // namespace terminal
