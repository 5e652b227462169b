#include "payroll/print_report.h"

#include "payroll/extended.h"
#include "terminal/output/output.h"

using terminal::cout;

namespace {

// The statement shows the gross pay added up again, allowance first, rather
// than the stored one; the two can differ in the last digit shown.
double statement_gross(const dadfunc& f)
{
    return static_cast<double>(extended{f.slf} + f.hes + f.sal);
}

}  // namespace

void print_pay_statement(const dadfunc& f)
{
    cout << "\nNome:          \t\t" << terminal::from_input{f.nome};
    cout << "\nRENDIMENTOS:";
    cout << "\nSalario:       \t\t" << f.sal;
    cout << "\nHoras extras:  \t\t" << f.hes;
    cout << "\nSalario familia:\t" << f.slf;
    cout << "\nSalario BRUTO:\t\t" << statement_gross(f);
    cout << "\nDESCONTOS!";
    cout << "\nINSS:\t\t  " << f.inss;
    cout << "\nFaltas:\t  " << f.fal;
    cout << "\nVales:\t\t  " << f.val;
    cout << "\nImposto de renda:\t" << f.ir;
    cout << "\nLIQUIDO:";
    cout << "\nSalario LIQUIDO:\t" << f.slq;
    cout << "\n\n";
}

void print_report(const dadfunc (&fcn)[nf], int n)
{
    for (int k = 0; k < n; k++)
        print_pay_statement(fcn[k]);
}
