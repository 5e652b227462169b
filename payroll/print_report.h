#pragma once

#include "payroll/dadfunc.h"

// One pay statement per filled record, fcn[0] to fcn[n - 1], in order.
void print_report(const dadfunc (&fcn)[nf], int n);

void print_pay_statement(const dadfunc& f);
