// The extended type against the x87, over arbitrary programs of loads and
// operations: the bytes push doubles and integers on a small stack, multiply,
// add, subtract, store to double and truncate. Every value must have the
// x87's bits, and every store and truncation its result. Where long double
// is not the x87's format there is nothing to compare with: every value must
// still be a well-formed encoding.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tests/support/x87.h"

namespace {

// Finite values other than zero have their integer bit set exactly when
// their exponent is not the subnormals' 0; infinities and NaNs have it set.
bool well_formed(extended x)
{
    extended::encoding e = x.bits();
    int biased = e.sign_exponent & 0x7FFF;
    bool integer_bit = e.significand >> 63;
    return biased == 0 ? !integer_bit : integer_bit;
}

void check(const x87_pair& x)
{
    if (!well_formed(x.ours) || (long_double_is_x87 && !x.agree()))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr int depth = 8;
    x87_pair stack[depth] = {0, 0, 0, 0, 0, 0, 0, 0};
    int top = 0;
    auto take = [&](void* to, std::size_t bytes) {
        if (size < bytes)
            return false;
        std::memcpy(to, data, bytes);
        data += bytes;
        size -= bytes;
        return true;
    };
    auto push = [&](x87_pair x) {
        check(x);
        stack[top] = x;
        top = (top + 1) % depth;
    };
    auto at = [&](int back) -> x87_pair& { return stack[(top + depth - back) % depth]; };

    std::uint8_t step;
    while (take(&step, 1)) {
        switch (step % 7) {
        case 0: {
            double d;
            if (!take(&d, sizeof d))
                return 0;
            push(x87_pair(d));
            break;
        }
        case 1: {
            std::int32_t i;
            if (!take(&i, sizeof i))
                return 0;
            push(x87_pair(i));
            break;
        }
        case 2:
            push(at(1) * at(2));
            break;
        case 3:
            push(at(1) + at(2));
            break;
        case 4:
            push(at(1) - at(2));
            break;
        case 5: {
            auto ours = std::bit_cast<std::uint64_t>(static_cast<double>(at(1).ours));
            if (long_double_is_x87 && ours != std::bit_cast<std::uint64_t>(static_cast<double>(at(1).theirs)))
                std::abort();
            break;
        }
        default: {
            std::int32_t ours = at(1).ours.truncated();
            if (long_double_is_x87 && ours != x87_truncated(at(1).theirs))
                std::abort();
            break;
        }
        }
    }
    return 0;
}
