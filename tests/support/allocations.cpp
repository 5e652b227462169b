/*
 * Replaces the program's global new and delete, adding each block's usable size to a shared total
 * and taking it off again, with the highest total kept beside it. Building an allocation_peak
 * lowers that shared peak to the present total.
 */
#include "support/allocations.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

std::atomic<std::size_t> held{0};
std::atomic<std::size_t> most{0};

void* counted(std::size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    std::size_t now = held += ::malloc_usable_size(block);
    // A failed exchange reloads seen, so the loop ends once this total is stored or another thread
    // has stored one at least as high.
    for (std::size_t seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
    }
    return block;
}

void uncounted(void* block)
{
    if (!block)
        return;
    held -= ::malloc_usable_size(block);
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size)
{
    return counted(size);
}
void* operator new[](std::size_t size)
{
    return counted(size);
}
void operator delete(void* block) noexcept
{
    uncounted(block);
}
void operator delete[](void* block) noexcept
{
    uncounted(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    uncounted(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    uncounted(block);
}

namespace testing_support {

allocation_peak::allocation_peak() : start_(held)
{
    most = start_;
}

std::size_t allocation_peak::bytes() const
{
    return most - start_;
}

}  // namespace testing_support
