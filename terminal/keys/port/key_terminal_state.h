#pragma once

namespace terminal {

// The key terminal in one wait, from looking for the terminal to giving it
// back: its states, and the events that take it from one to the next.
enum class terminal_state {
    no_terminal,       // none to take (none at all, or another job's): nothing was changed
    found,             // open, its mode read, nothing changed yet
    key_mode,          // switched to the key mode
    put_back_by_stop,  // a stop put the mode found back: the next read switches the key mode on again
    lost_to_a_stop,    // continued, the terminal was another job's: neither read nor written again
    given_back,        // the mode found is back
    give_back_failed,  // the mode found could not be put back
};

enum class terminal_event {
    found,            // the terminal was opened and its mode read
    switched_on,      // the key mode is on
    refused,          // job control keeps the terminal for another job
    stopped,          // a stop signal put the mode found back
    put_back,         // the mode found is back: at the end, or after a switch that failed
    put_back_failed,  // the mode found could not be put back
};

// The one place the transitions are stated. An event that cannot come in a
// state leaves it as it is, and so does every event once the wait is over
// (no terminal, lost, given back or not): nothing touches the terminal
// after that, a way back that failed is not tried again.
constexpr terminal_state after(terminal_state state, terminal_event event)
{
    using s = terminal_state;
    using e = terminal_event;
    auto given_back_or_not = [&](terminal_state otherwise) {
        return event == e::put_back ? s::given_back : event == e::put_back_failed ? s::give_back_failed : otherwise;
    };
    switch (state) {
    case s::no_terminal: return event == e::found ? s::found : state;
    case s::found:
        return event == e::switched_on ? s::key_mode : event == e::refused ? s::no_terminal : given_back_or_not(state);
    case s::key_mode: return event == e::stopped ? s::put_back_by_stop : given_back_or_not(state);
    case s::put_back_by_stop:
        return event == e::switched_on ? s::key_mode : event == e::refused ? s::lost_to_a_stop : given_back_or_not(state);
    case s::lost_to_a_stop:
    case s::given_back:
    case s::give_back_failed: return state;
    }
    return state;
}

// The wait holds the terminal: it reads it, and gives it back at the end.
constexpr bool held_by_the_wait(terminal_state state)
{
    return state == terminal_state::key_mode || state == terminal_state::put_back_by_stop;
}

}  // namespace terminal
