#include "payroll/dadfunc.h"
#include "payroll/print_report.h"
#include "payroll/read_employees.h"
#include "terminal/output.h"

// Exit status: 0 when every answer was taken, 1 when something typed was
// lost (see read_employees), 2 when standard output failed.
int main()
{
    dadfunc fcn[nf];
    int i = 0;
    int n = 0;
    int cod = 0;

    bool kept = read_employees(fcn, i, n, cod);
    print_report(fcn, n);
    terminal::cout.flush();
    return kept ? 0 : 1;
}
