#include "terminal/keys/wait_classifier.h"

namespace terminal {

wait_unit classify(std::span<const unsigned char> bytes, bool more_may_come, const decoder_setup& setup)
{
    terminal_answer reply = parse_answer(bytes);
    if (is_whole_answer(reply))
        return {wait_unit::answer, reply.length, reply, {}, false};
    // ESC, ESC [ and ESC P may still become an answer. Once the terminal is
    // quiet, or the time to answer is up, what came is keys after all
    // (Escape, Alt+[, Alt+P), as is anything that ran past an answer's size.
    if (reply.kind == terminal_answer::need_more && more_may_come)
        return {wait_unit::incomplete, 0, reply, {}, begins_answer(bytes)};
    // An Escape typed just before an answer is the Escape key, not Alt
    // with the answer's first byte.
    if (bytes.size() > 1 && bytes[0] == 0x1b && begins_answer(bytes.subspan(1)))
        return {wait_unit::key, 1, reply, {key::escape, 0, false}, false};
    decoded got = decode(bytes, more_may_come, setup);
    switch (got.kind) {
    case decoded::press: return {wait_unit::key, got.length, reply, got.key, false};
    case decoded::skip: return {wait_unit::skip, got.length, reply, {}, false};
    case decoded::need_more: break;
    }
    return {wait_unit::incomplete, 0, reply, {}, false};
}

}  // namespace terminal
