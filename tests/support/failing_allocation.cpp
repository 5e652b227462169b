// Loaded into a program the tests run (LD_PRELOAD), in place of its
// operator new: the allocation PAYROLL_TEST_FAILING_ALLOCATION names,
// counting from 1 at the program's start, throws std::bad_alloc as when
// memory has run out; and at the end the number of allocations made is
// written to the file PAYROLL_TEST_ALLOCATION_COUNT names, so that a test
// can fail each in turn. The program itself reads no environment.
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
    if (++made == failing())
        throw std::bad_alloc();
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    return block;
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
