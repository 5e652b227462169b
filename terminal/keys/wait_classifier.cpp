#include "terminal/keys/wait_classifier.h"

namespace terminal {

std::size_t length_of(const wait_unit& unit)
{
    return std::visit(
        [](const auto& u) -> std::size_t {
            if constexpr (requires { u.answer; })
                return u.answer.length;
            else if constexpr (requires { u.length; })
                return u.length;
            else
                return 0;
        },
        unit);
}

wait_unit classify(std::span<const unsigned char> bytes, bool more_may_come, const decoder_setup& setup)
{
    terminal_answer answer = parse_answer(bytes);
    if (is_whole_answer(answer))
        return answer_unit{answer};
    // ESC, ESC [ and ESC P may still become an answer. Once the terminal is
    // quiet, or the time to answer is up, what came is keys after all
    // (Escape, Alt+[, Alt+P), as is anything that ran past an answer's size.
    if (answer.kind == terminal_answer::need_more && more_may_come)
        return incomplete_unit{begins_answer(bytes)};
    // An Escape typed just before an answer is the Escape key, not Alt
    // with the answer's first byte.
    if (bytes.size() > 1 && bytes[0] == 0x1b && begins_answer(bytes.subspan(1)))
        return key_unit{1, {key::escape, 0, false}};
    decoded got = decode(bytes, more_may_come, setup);
    switch (got.kind) {
    case decoded::press: return key_unit{got.length, got.key};
    case decoded::skip: return skip_unit{got.length};
    case decoded::need_more: break;
    }
    return incomplete_unit{false};
}

}  // namespace terminal
