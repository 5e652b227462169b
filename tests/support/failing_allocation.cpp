// Loaded into a program the tests run (LD_PRELOAD), in place of its
// operator new: the allocation PAYROLL_TEST_FAILING_ALLOCATION names,
// counting from 1 at the program's start, finds no memory, as when memory
// has run out, and does what the standard operator new does then: calls
// the new-handler the program set, or throws std::bad_alloc when it set
// none; and at the end the number of allocations made is written to the
// file PAYROLL_TEST_ALLOCATION_COUNT names, so that a test can fail each in
// turn. The program itself reads no environment.
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

unsigned long made = 0;

unsigned long failing()
{
    static const unsigned long which = [] {
        const char* named = std::getenv("PAYROLL_TEST_FAILING_ALLOCATION");
        return named ? std::strtoul(named, nullptr, 10) : 0UL;
    }();
    return which;
}

void* allocate(std::size_t size)
{
    bool found_none = ++made == failing();
    for (;;) {
        void* block = found_none ? nullptr : std::malloc(size ? size : 1);
        if (block)
            return block;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
        found_none = false;  // as if the handler had freed some
    }
}

__attribute__((destructor)) void write_the_count()
{
    if (const char* path = std::getenv("PAYROLL_TEST_ALLOCATION_COUNT")) {
        if (std::FILE* count = std::fopen(path, "w")) {
            std::fprintf(count, "%lu\n", made);
            std::fclose(count);
        }
    }
}

}  // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete[](void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}
