#pragma once

#include <cstddef>

namespace testing_support {

// The heap a test program holds, counted by its own operator new and
// delete (allocations.cpp, linked into the programs that measure it).
class allocation_peak {
public:
    // Counts from now.
    allocation_peak();
    // The most the program has held since, beyond what it held then.
    std::size_t bytes() const;

private:
    std::size_t start_;
};

}  // namespace testing_support
