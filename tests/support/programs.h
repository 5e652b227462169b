#pragma once

#include <string>

namespace testing_support {

// The programs under test: this build's own, or, when the environment
// variable PAYROLL_TEST_PROGRAMS names a folder, the payroll and keycodes
// in it. make cross names one that holds a launcher for each program of
// another architecture's build, which runs it under qemu-user, so that the
// tests built here run that build end to end.
std::string payroll_program();
std::string keycodes_program();

}  // namespace testing_support
