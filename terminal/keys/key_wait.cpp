#include "terminal/keys/key_wait.h"

#include "terminal/input/line_source.h"
#include "terminal/keys/raw_session.h"
#include "terminal/output/output.h"

namespace terminal {

namespace {

int second_code = -1;

}  // namespace

int getch(beyond_the_key rest)
{
    if (second_code >= 0) {
        int code = second_code;
        second_code = -1;
        return code;
    }
    cout.flush();
    // A paste thrown away (the table full) must not decide.
    input.finish_discard();
    if (!open_raw_session())
        return -1;
    key_code code = next_key();
    if (!close_raw_session(rest == beyond_the_key::hand_on))
        return -1;
    if (code.first == 0)
        second_code = code.second;
    return code.first;
}

}  // namespace terminal
