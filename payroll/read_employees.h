#pragma once

#include "payroll/dadfunc.h"

// One entry dialogue: asks for employees until a code of 0 or below (or the
// end of the input) and fills fcn from index i onward, advancing i; sets
// n = i at the end. Returns false when something typed was lost: an employee
// left incomplete, a code beyond the table's capacity, or an answer refused
// in a script.
bool read_employees(dadfunc (&fcn)[nf], int& i, int& n, int& cod);
