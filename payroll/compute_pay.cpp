#include "payroll/compute_pay.h"

#include "payroll/extended.h"

namespace {

// The rates are the doubles nearest to these decimals, widened as they are.
constexpr extended night_factor = 1.2;
constexpr extended hourly_share = 0.00625;  // an hour is 1/160 of the month
constexpr extended allowance_rate = 0.05;
constexpr extended allowance_base = 270;
constexpr extended social_security_rate = 0.08;
constexpr extended income_tax_rate = 0.13;

}  // namespace

void compute_pay(dadfunc& f)
{
    f.hes = static_cast<double>((f.hed * extended{f.sal} + f.hen * night_factor * f.sal) * hourly_share);
    f.slf = static_cast<double>(f.dp * allowance_rate * allowance_base);
    f.slb = static_cast<double>(extended{f.sal} + f.slf + f.hes);
    f.inss = static_cast<double>(extended{f.sal} * social_security_rate);
    // The deduction drops the fraction, toward zero; one beyond the 32-bit
    // range (only absurd counts or salaries reach it) is held at the limit.
    f.fal = (f.fal * (extended{f.sal} * hourly_share)).truncated();
    f.ir = static_cast<double>(extended{f.slb} * income_tax_rate);
    f.slq = static_cast<double>(extended{f.slb} - f.inss - f.fal - f.val - f.ir);
}
