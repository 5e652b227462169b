// An input's states and what moves it from one to the next: a refusal at
// the terminal discards until it is quiet, the end-of-input key ends one
// answer, and the end of a script or a failed read end it for good.
#include "terminal/input/input_state.h"

#include <gtest/gtest.h>

#include "support/transitions.h"

namespace {

using terminal::after;
using terminal::reads_on;
using state = terminal::input_state;
using event = terminal::input_event;

const state every_state[] = {state::reading, state::discarding, state::end_key, state::ended, state::failed};
const event every_event[] = {event::discarded, event::quiet,  event::end_key,
                             event::next_answer, event::ended, event::read_failed};

// Every transition there is; any other event leaves a state as it is.
const testing_support::transition<state, event> transitions[] = {
    {state::reading, event::discarded, state::discarding},
    {state::reading, event::end_key, state::end_key},
    {state::reading, event::ended, state::ended},
    {state::reading, event::read_failed, state::failed},
    {state::discarding, event::quiet, state::reading},
    {state::discarding, event::ended, state::ended},
    {state::discarding, event::read_failed, state::failed},
    {state::end_key, event::next_answer, state::reading},
    {state::end_key, event::discarded, state::discarding},
    {state::end_key, event::ended, state::ended},
    {state::end_key, event::read_failed, state::failed},
};

TEST(input_state, each_event_moves_the_state_as_stated_and_no_other_moves_it)
{
    testing_support::expect_the_table<state, event>(every_state, every_event, transitions,
                                                    [](state s, event e) { return after(s, e); });
}

// Reading goes on until the input ends: only the end-of-input key holds it,
// and only until the next answer; an input that ended stays ended.
TEST(input_state, reads_until_it_ends_and_never_after)
{
    EXPECT_TRUE(reads_on(state::reading));
    EXPECT_TRUE(reads_on(state::discarding));
    EXPECT_FALSE(reads_on(state::end_key));
    EXPECT_TRUE(reads_on(after(state::end_key, event::next_answer)));
    for (state over : {state::ended, state::failed}) {
        EXPECT_FALSE(reads_on(over));
        for (event later : every_event)
            EXPECT_EQ(over, after(over, later)) << static_cast<int>(later);
    }
}

}  // namespace
