#pragma once

#include <cstddef>
#include <span>

#include "terminal/keys/key_decoder.h"
#include "terminal/keys/terminal_answers.h"

namespace terminal {

// What the first of the bytes a key wait has received is: the terminal's
// answer to a query, a key press, bytes that are neither (skipped whole),
// or the start of one of these whose end has not come yet.
struct wait_unit {
    enum { answer, key, skip, incomplete } kind;
    std::size_t length;     // bytes taken by the answer, key or skip
    terminal_answer reply;  // when an answer
    key_press press;        // when a key
    bool answer_started;    // when incomplete: an answer, given the answer timeout rather than the Escape timeout
};

// `more_may_come` is false once the terminal has been quiet for long enough
// that what has come is all there is, or an answer's time is up: then
// nothing is incomplete, and the start of an answer that never ended is
// keys.
wait_unit classify(std::span<const unsigned char> bytes, bool more_may_come, const decoder_setup& setup);

}  // namespace terminal
