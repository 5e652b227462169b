#include "payroll/dadfunc.h"
#include "payroll/print_report.h"
#include "payroll/read_employees.h"
#include "terminal/key_wait.h"

// Runs cycles of entry and report; after each report one key decides: a
// code of 48 (the digit 0) or above starts the next cycle, whose employees
// are added to the table, anything else ends the program.
//
// Exit status: 0 when every answer was taken, 1 when something typed was
// lost (see read_employees), 2 when standard output failed.
int main()
{
    dadfunc fcn[nf];
    int i = 0;
    int n = 0;
    int cod = 0;
    bool kept = true;

    do {
        if (!read_employees(fcn, i, n, cod))
            kept = false;
        print_report(fcn, n);
        cod = terminal::getch();
        if (cod < 48)
            cod = -1;
    } while (cod >= 0);
    return kept ? 0 : 1;
}
