#pragma once

// The session the README and the manual show, one employee from the first
// code to the end of the entry, and the statement it gives: the case many
// tests run whole, type line by line, or cut.
#include <string>

#include "support/pay_statement.h"
#include "support/prompts.h"

namespace testing_support::worked_example {

// What the operator answers, prompt by prompt; the six figures on one
// line, as they may be typed.
inline const std::string code = "7";
inline const std::string name = "Joao";
inline const std::string salary = "1000", daytime_hours = "10", night_hours = "5", dependents = "2", absences = "3",
                         vouchers = "50";
inline const std::string figures =
    salary + " " + daytime_hours + " " + night_hours + " " + dependents + " " + absences + " " + vouchers;
inline const std::string end = "-1";

// The answers in the order typed, a line each.
inline const std::string lines[] = {code, name, figures, end};

// The answers as one script, each line closed by `line_end`: "\n" for a
// script, "\r" for the Enter key of a terminal.
inline std::string session(const std::string& line_end = "\n")
{
    std::string typed;
    for (const std::string& line : lines)
        typed += line + line_end;
    return typed;
}

inline const shown_amounts shown{name, "1000", "100", "27", "1127", "80", "18", "50", "146.51", "832.49"};
inline const std::string statement = testing_support::statement(shown);
// The net pay's line, the last of the statement that carries a value.
inline const std::string net_line = statement_labels::net + shown.slq;

// Everything the program writes for session(), up to its key wait.
inline const std::string output = prompts::first_code + prompts::employee + prompts::next_code + statement;

}  // namespace testing_support::worked_example
