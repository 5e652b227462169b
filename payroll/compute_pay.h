#pragma once

#include "payroll/dadfunc.h"

// Fills the derived amounts of a record whose entered fields are set, and
// replaces its absence count by the absence deduction. Called once per record.
// Every intermediate is held in extended precision (extended.h) and rounded
// to double only when a result is stored.
void compute_pay(dadfunc& f);
