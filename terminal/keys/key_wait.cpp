#include "terminal/keys/key_wait.h"

#include "terminal/input/line_source.h"
#include "terminal/keys/raw_session.h"
#include "terminal/output/output.h"

namespace terminal {

namespace {

int second_code = -1;

}  // namespace

key_code wait_for_one_key()
{
    if (!open_raw_session())
        return {-1, -1};
    key_code code = next_key();
    bool restored = close_raw_session();
    return restored ? code : key_code{-1, -1};
}

int getch()
{
    if (second_code >= 0) {
        int code = second_code;
        second_code = -1;
        return code;
    }
    cout.flush();
    // A paste thrown away (the table full) must not decide.
    input.finish_discard();
    key_code code = wait_for_one_key();
    if (code.first == 0)
        second_code = code.second;
    return code.first;
}

}  // namespace terminal
