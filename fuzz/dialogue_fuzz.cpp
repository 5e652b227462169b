// The whole entry dialogue and report over arbitrary input held in memory,
// read through standard input by the program's own readers.
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "fuzz/memory_input.h"
#include "payroll/print_report.h"
#include "payroll/read_employees.h"
#include "terminal/input/line_source.h"
#include "terminal/input/number_reader.h"
#include "terminal/output/output.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool discarding = [] {
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
        return true;
    }();
    (void)discarding;

    int fd = memory_input(data, size);
    ::dup2(fd, STDIN_FILENO);
    ::close(fd);
    // A fresh start of the readers, as at the start of the program.
    terminal::input = terminal::line_source(STDIN_FILENO, terminal::cout);
    terminal::cin = terminal::number_reader(terminal::input);

    static dadfunc fcn[nf];
    int i = 0;
    int n = 0;
    int cod = 0;
    // Two cycles, as after a continue key: the second appends.
    for (int cycle = 0; cycle < 2; cycle++) {
        read_employees(fcn, i, n, cod);
        if (i < 0 || i > nf || n != i)
            std::abort();
        print_report(fcn, n);
    }
    terminal::cout.flush();
    return 0;
}
