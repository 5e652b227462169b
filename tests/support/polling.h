#pragma once

#include <chrono>
#include <thread>

namespace testing_support {

// Asks `ready` again and again, `every_ms` apart, until it holds or
// `timeout_ms` have passed; whether it held. For states that send no event
// to wait on: a file another process writes, a terminal's mode, a process's
// state.
template <typename condition>
bool poll_until(condition ready, int timeout_ms, int every_ms = 5)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (ready())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(every_ms));
    }
}

}  // namespace testing_support
