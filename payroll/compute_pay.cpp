#include "payroll/compute_pay.h"

#include <climits>

namespace {

// The rates are the doubles nearest to these decimals, widened as they are.
constexpr extended night_factor = 1.2;
constexpr extended hourly_share = 0.00625;  // an hour is 1/160 of the month
constexpr extended allowance_rate = 0.05;
constexpr extended allowance_base = 270;
constexpr extended social_security_rate = 0.08;
constexpr extended income_tax_rate = 0.13;

// Drops the fraction, toward zero. A deduction beyond the 32-bit range (only
// absurd counts or salaries reach it) is held at the nearest limit, since the
// plain conversion would be undefined there.
int truncate_deduction(extended amount)
{
    if (amount >= extended{INT_MAX})
        return INT_MAX;
    if (amount <= extended{INT_MIN})
        return INT_MIN;
    return static_cast<int>(amount);
}

}  // namespace

void compute_pay(dadfunc& f)
{
    f.hes = static_cast<double>((f.hed * extended{f.sal} + f.hen * night_factor * f.sal) * hourly_share);
    f.slf = static_cast<double>(f.dp * allowance_rate * allowance_base);
    f.slb = static_cast<double>(extended{f.sal} + f.slf + f.hes);
    f.inss = static_cast<double>(extended{f.sal} * social_security_rate);
    f.fal = truncate_deduction(f.fal * (extended{f.sal} * hourly_share));
    f.ir = static_cast<double>(extended{f.slb} * income_tax_rate);
    f.slq = static_cast<double>(extended{f.slb} - f.inss - f.fal - f.val - f.ir);
}
