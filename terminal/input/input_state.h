#pragma once

namespace terminal {

// Where an input stands, from its first read to its end: the one place its
// life is stated. Only a terminal is discarded or given the end-of-input
// key; a script only ends.
enum class input_state {
    reading,     // bytes are read as a reader needs them
    discarding,  // a refusal threw away what was typed ahead: what arrives until the terminal is quiet goes too, before the next read
    end_key,     // the end-of-input key ended the answer being read: nothing is read until the next answer
    ended,       // for good: the end of a script, or a refusal in one
    failed,      // for good: the input could not be read
};

enum class input_event {
    discarded,    // a refusal at the terminal threw away what was typed ahead
    quiet,        // the terminal has been quiet since the discard
    end_key,      // a read of the terminal gave the end-of-input key
    next_answer,  // a reader starts on a new answer
    ended,        // a script ended, or a refusal ended it
    read_failed,  // the input could not be read
};

// The transitions. An input that ended, or failed, stays so whatever
// comes; one that failed has ended too. An event that cannot come in a
// state leaves it as it is.
constexpr input_state after(input_state state, input_event event)
{
    using s = input_state;
    using e = input_event;
    if (state == s::ended || state == s::failed)
        return state;
    switch (event) {
    case e::ended: return s::ended;
    case e::read_failed: return s::failed;
    case e::discarded: return s::discarding;
    case e::quiet: return state == s::discarding ? s::reading : state;
    case e::end_key: return state == s::reading ? s::end_key : state;
    case e::next_answer: return state == s::end_key ? s::reading : state;
    }
    return state;
}

// Bytes may be read in this state (once a discard is over).
constexpr bool reads_on(input_state state)
{
    return state == input_state::reading || state == input_state::discarding;
}

}  // namespace terminal
