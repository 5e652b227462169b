#pragma once

#include "payroll/dadfunc.h"

// The pay rules hold every intermediate in x87 extended precision (a 64-bit
// mantissa, which is long double on x86-64) and round to double only when a
// result is stored. With plain doubles some amounts come out one cent off:
// salary 780.3 with 90 daytime and 225 night hours would pay 1755.68 of
// overtime instead of 1755.67.
using extended = long double;
static_assert(sizeof(extended) >= 10 && __LDBL_MANT_DIG__ == 64,
              "the pay rules need a 64-bit mantissa");

// Fills the derived amounts of a record whose entered fields are set, and
// replaces its absence count by the absence deduction. Called once per record.
void compute_pay(dadfunc& f);

