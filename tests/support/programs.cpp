/*
 * Resolves the paths of the programs the tests run, the environment taking precedence over the
 * paths compiled in.
 */
#include "support/programs.h"

#include <cstdlib>

namespace testing_support {

namespace {

std::string under_test(const char* name, const char* built)
{
    // A variable set but empty counts as unset; otherwise "payroll" would become "/payroll".
    const char* folder = std::getenv("PAYROLL_TEST_PROGRAMS");
    return folder && *folder ? std::string(folder) + "/" + name : built;
}

}  // namespace

std::string payroll_program()
{
    return under_test("payroll", PAYROLL_PROGRAM);
}

std::string keycodes_program()
{
    return under_test("keycodes", KEYCODES_PROGRAM);
}

}  // namespace testing_support
