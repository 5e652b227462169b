#pragma once

#include <span>

#include <gtest/gtest.h>

namespace testing_support {

// One row of a state machine's table: in state `from`, event `on` leads to
// state `to`.
template <typename state, typename event>
struct transition {
    state from;
    event on;
    state to;
};

// The machine's function of transitions, `after`, against its table, stated
// apart from it: every event moves every state as a row says, and where no
// row says, leaves it as it is.
template <typename state, typename event, typename function>
void expect_the_table(std::span<const state> every_state, std::span<const event> every_event,
                      std::span<const transition<state, event>> table, function after)
{
    for (state from : every_state) {
        for (event on : every_event) {
            state expected = from;
            for (const transition<state, event>& t : table)
                if (t.from == from && t.on == on)
                    expected = t.to;
            EXPECT_EQ(expected, after(from, on)) << "from " << static_cast<int>(from) << " on " << static_cast<int>(on);
        }
    }
}

}  // namespace testing_support
