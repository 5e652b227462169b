// The key terminal's states and what moves it from one to the next: a
// wait goes from finding the terminal to giving it back, a stop and a
// continue take it through the mode found and back, and once it is over
// (given back, lost, or not given back) nothing moves it again.
#include "terminal/keys/port/key_terminal_state.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/transitions.h"

namespace {

using terminal::after;
using terminal::held_by_the_wait;
using state = terminal::terminal_state;
using event = terminal::terminal_event;

const state every_state[] = {state::no_terminal,    state::found,      state::key_mode,
                             state::put_back_by_stop, state::lost_to_a_stop, state::given_back,
                             state::give_back_failed};
const event every_event[] = {event::found,   event::switched_on, event::refused,
                             event::stopped, event::put_back,    event::put_back_failed};

// Every transition there is; any other event leaves a state as it is.
const testing_support::transition<state, event> transitions[] = {
    {state::no_terminal, event::found, state::found},
    {state::found, event::switched_on, state::key_mode},
    {state::found, event::refused, state::no_terminal},  // a background job that job control cannot stop
    {state::found, event::put_back, state::given_back},  // the switch failed, and what it did was undone
    {state::found, event::put_back_failed, state::give_back_failed},
    {state::key_mode, event::stopped, state::put_back_by_stop},
    {state::key_mode, event::put_back, state::given_back},
    {state::key_mode, event::put_back_failed, state::give_back_failed},
    {state::put_back_by_stop, event::switched_on, state::key_mode},
    {state::put_back_by_stop, event::refused, state::lost_to_a_stop},  // continued in the background, orphaned
    {state::put_back_by_stop, event::put_back, state::given_back},
    {state::put_back_by_stop, event::put_back_failed, state::give_back_failed},
};

TEST(key_terminal_state, each_event_moves_the_state_as_stated_and_no_other_moves_it)
{
    testing_support::expect_the_table<state, event>(every_state, every_event, transitions,
                                                    [](state s, event e) { return after(s, e); });
}

// What a run of events leads to, from the start.
state through(const std::vector<event>& events)
{
    state now = state::no_terminal;
    for (event e : events)
        now = after(now, e);
    return now;
}

TEST(key_terminal_state, a_wait_holds_the_terminal_from_the_switch_to_the_way_back)
{
    struct {
        const char* what;
        std::vector<event> events;
        state ends_in;
        bool held;
    } waits[] = {
        {"a wait", {event::found, event::switched_on, event::put_back}, state::given_back, false},
        {"in the key mode", {event::found, event::switched_on}, state::key_mode, true},
        {"stopped", {event::found, event::switched_on, event::stopped}, state::put_back_by_stop, true},
        {"stopped and continued in the foreground",
         {event::found, event::switched_on, event::stopped, event::switched_on, event::put_back},
         state::given_back, false},
        {"stopped twice",
         {event::found, event::switched_on, event::stopped, event::switched_on, event::stopped, event::switched_on},
         state::key_mode, true},
        {"stopped and lost", {event::found, event::switched_on, event::stopped, event::refused},
         state::lost_to_a_stop, false},
        {"not the foreground job's", {event::found, event::refused}, state::no_terminal, false},
        {"no terminal at all", {}, state::no_terminal, false},
    };
    for (const auto& w : waits) {
        EXPECT_EQ(w.ends_in, through(w.events)) << w.what;
        EXPECT_EQ(w.held, held_by_the_wait(through(w.events))) << w.what;
    }
}

// The way back fails once, in the key mode, after a stop, or undoing a
// switch that failed: the wait is over for good, and nothing it does later
// (a second put back, a continue) makes the terminal its own again.
TEST(key_terminal_state, a_way_back_that_failed_once_has_failed_for_good)
{
    const std::vector<event> failing_ways_back[] = {
        {event::found, event::switched_on, event::put_back_failed},
        {event::found, event::switched_on, event::stopped, event::put_back_failed},
        {event::found, event::put_back_failed},
    };
    for (const std::vector<event>& way : failing_ways_back) {
        state failed = through(way);
        ASSERT_EQ(state::give_back_failed, failed);
        EXPECT_FALSE(held_by_the_wait(failed));
        for (event later : every_event)
            EXPECT_EQ(state::give_back_failed, after(failed, later)) << static_cast<int>(later);
    }
}

// The wait is over once the terminal is given back, whether or not that
// worked, or lost to another job: nothing touches it after that.
bool over(state s)
{
    return s == state::given_back || s == state::give_back_failed || s == state::lost_to_a_stop;
}

// Over all states and events: every wait that holds the terminal can come
// to its end, no event takes an ended wait anywhere, and a way back that
// failed is never undone.
TEST(key_terminal_state, holds_whatever_events_come)
{
    for (state from : every_state) {
        if (held_by_the_wait(from)) {
            std::vector<state> reached = {from};
            for (std::size_t at = 0; at < reached.size(); at++)
                for (event on : every_event)
                    if (std::find(reached.begin(), reached.end(), after(reached[at], on)) == reached.end())
                        reached.push_back(after(reached[at], on));
            EXPECT_TRUE(std::any_of(reached.begin(), reached.end(), over)) << "no end from " << static_cast<int>(from);
        }
        for (event on : every_event) {
            if (over(from)) {
                EXPECT_EQ(from, after(from, on)) << static_cast<int>(from) << " left on " << static_cast<int>(on);
            }
            if (after(from, on) == state::give_back_failed) {
                for (event later : every_event)
                    EXPECT_EQ(state::give_back_failed, after(state::give_back_failed, later));
            }
        }
    }
}

}  // namespace
