#pragma once

#include <cstddef>
#include <span>
#include <variant>

#include "terminal/keys/key_decoder.h"
#include "terminal/keys/terminal_answers.h"

namespace terminal {

// What the first of the bytes a key wait has received is, each kind with
// what it carries: the terminal's answer to a query, a key press, bytes
// that are neither (skipped whole), or the start of one of these whose end
// has not come yet.
struct answer_unit {
    terminal_answer answer;  // its length too
};
struct key_unit {
    std::size_t length;
    key_press press;
};
struct skip_unit {
    std::size_t length;
};
struct incomplete_unit {
    bool answer_started;  // an answer, given the answer timeout rather than the Escape timeout
};
using wait_unit = std::variant<answer_unit, key_unit, skip_unit, incomplete_unit>;

// The bytes the unit takes; none while it is incomplete.
std::size_t length_of(const wait_unit& unit);

// The one place that tells answers from keys. `more_may_come` is false
// once the terminal has been quiet for long enough that what has come is
// all there is, or an answer's time is up: then nothing is incomplete, and
// the start of an answer that never ended is keys.
wait_unit classify(std::span<const unsigned char> bytes, bool more_may_come, const decoder_setup& setup);

}  // namespace terminal
