/*
 * Runs compute_pay on single records and compares the results with the text a statement would
 * show, so differences beyond six significant digits do not count. Each table row holds the inputs
 * and the expected texts; the parameterized test copies the inputs into a zeroed record, calls
 * compute_pay once and reads the results from that same record. The field fal works both ways: it
 * goes in as a number of absences and comes out as the deduction. A separate test drives that
 * deduction past the range of int.
 */
#include "payroll/compute_pay.h"

#include <climits>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "support/pay_statement.h"
#include "support/worked_example.h"

namespace {

// An amount as the statement prints it (printf's %g is the reference).
std::string shown(double amount)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", amount);
    return text;
}

struct pay_case {
    const char* why;
    double sal;
    int hed, hen, dp, fal;
    double val;
    // Expected as printed; an empty text is not checked in that case.
    const char *hes, *slf, *slb, *inss;
    // Compared in every case, unlike the texts, so a row that leaves the other amounts empty still
    // needs the right number here.
    int deduction;
    const char *ir, *slq;
};

void PrintTo(const pay_case& c, std::ostream* os)
{
    *os << c.why;
}

class compute_pay_cases : public ::testing::TestWithParam<pay_case> {};

TEST_P(compute_pay_cases, gives_the_amounts_as_printed)
{
    const pay_case& c = GetParam();
    dadfunc f{};
    f.sal = c.sal;
    f.hed = c.hed;
    f.hen = c.hen;
    f.dp = c.dp;
    f.fal = c.fal;
    f.val = c.val;
    compute_pay(f);

    // Compares the printed form, and skips the check when the expected text is empty. The field
    // name tells the failures apart.
    auto expect = [](const char* expected, double actual, const char* field) {
        if (*expected) {
            EXPECT_EQ(expected, shown(actual)) << field;
        }
    };
    expect(c.hes, f.hes, "hes");
    expect(c.slf, f.slf, "slf");
    expect(c.slb, f.slb, "slb");
    expect(c.inss, f.inss, "inss");
    // By now compute_pay has replaced the absences with the deduction.
    EXPECT_EQ(c.deduction, f.fal) << "fal";
    expect(c.ir, f.ir, "ir");
    expect(c.slq, f.slq, "slq");
}

// The employee the session of the README enters, with the statement's
// amounts.
pay_case worked_example()
{
    namespace example = testing_support::worked_example;
    // The case keeps only pointers into these strings, so they must outlive it.
    const testing_support::shown_amounts& a = example::shown;
    return pay_case{"the worked example", std::stod(example::salary), std::stoi(example::daytime_hours),
                    std::stoi(example::night_hours), std::stoi(example::dependents), std::stoi(example::absences),
                    std::stod(example::vouchers), a.hes.c_str(), a.slf.c_str(), a.gross.c_str(), a.inss.c_str(),
                    std::stoi(a.fal), a.ir.c_str(), a.slq.c_str()};
}

INSTANTIATE_TEST_SUITE_P(
    pay_rules, compute_pay_cases,
    ::testing::Values(
        worked_example(),
        pay_case{"salary alone", 2000, 0, 0, 0, 0, 0, "0", "0", "2000", "160", 0, "260", "1580"},
        pay_case{"one absence truncates 6.25", 1000, 0, 0, 0, 1, 0, "0", "0", "1000", "80", 6, "130", "784"},
        pay_case{"overtime of both kinds", 1500, 8, 4, 2, 2, 120, "120", "27", "1647", "120", 18, "214.11", "1174.89"},
        pay_case{"night overtime alone", 3200, 0, 10, 0, 0, 0, "240", "0", "3440", "256", 0, "447.2", "2736.8"},
        pay_case{"three dependents", 123.45, 0, 0, 3, 0, 0, "0", "40.5", "", "", 0, "", ""},
        pay_case{"negative absences truncate toward zero", 1000, 0, 0, 0, -3, 0, "", "", "", "", -18, "", ""},
        pay_case{"vouchers beyond the pay", 100, 0, 0, 0, 0, 500, "", "", "100", "8", 0, "13", "-421"},
        // Plain double arithmetic prints these one digit off.
        pay_case{"extended overtime", 780.3, 90, 225, 0, 0, 0, "1755.67", "", "", "", 0, "", ""},
        pay_case{"extended gross", 15.56, 177, 346, 1, 0, 0, "57.5915", "13.5", "86.6514", "", 0, "", ""}),
    [](const ::testing::TestParamInfo<pay_case>& info) {
        // GoogleTest accepts only letters, digits and underscores in a name, so "salary alone"
        // becomes salary_alone. Two descriptions must not become equal this way.
        std::string name = info.param.why;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(compute_pay, holds_a_deduction_beyond_32_bits_at_the_nearest_limit)
{
    dadfunc f{};
    // The deduction would be 5 * 1e300 * 0.00625, about 3e298, far beyond an int.
    f.sal = 1e300;
    f.fal = 5;
    compute_pay(f);
    EXPECT_EQ(INT_MAX, f.fal);

    // A fresh record is needed, since fal now holds the previous result and not a number of
    // absences.
    f = dadfunc{};
    f.sal = 1e300;
    f.fal = -5;
    compute_pay(f);
    EXPECT_EQ(INT_MIN, f.fal);
}

}  // namespace
