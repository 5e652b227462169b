#pragma once

// One employee's pay statement, spelled from the README's session and the
// manual rather than taken from the program, so that a slip in the
// program's labels fails the tests.
#include <string>

#include "support/text.h"

namespace testing_support {

// Each line's label up to its value: what a test at a terminal waits for
// with the value after it.
namespace statement_labels {
inline const std::string name = "Nome:          \t\t";
inline const std::string earnings = "RENDIMENTOS:";
inline const std::string salary = "Salario:       \t\t";
inline const std::string overtime = "Horas extras:  \t\t";
inline const std::string allowance = "Salario familia:\t";
inline const std::string gross = "Salario BRUTO:\t\t";
inline const std::string deductions = "DESCONTOS!";
inline const std::string inss = "INSS:\t\t  ";
inline const std::string absences = "Faltas:\t  ";
inline const std::string vouchers = "Vales:\t\t  ";
inline const std::string income_tax = "Imposto de renda:\t";
inline const std::string net_heading = "LIQUIDO:";
inline const std::string net = "Salario LIQUIDO:\t";
}  // namespace statement_labels

// The values of one statement, as printed.
struct shown_amounts {
    std::string nome, sal, hes, slf, gross, inss, fal, val, ir, slq;
};

// The statement as written: every line begins with a line end, and two
// more close it.
inline std::string statement(const shown_amounts& a)
{
    using namespace statement_labels;
    return "\n" + name + a.nome + "\n" + earnings + "\n" + salary + a.sal + "\n" + overtime + a.hes + "\n" + allowance +
           a.slf + "\n" + gross + a.gross + "\n" + deductions + "\n" + inss + a.inss + "\n" + absences + a.fal + "\n" +
           vouchers + a.val + "\n" + income_tax + a.ir + "\n" + net_heading + "\n" + net + a.slq + "\n\n";
}

// Its lines from the name to the net pay, without the line ends before and
// after them.
inline std::string statement_lines(const shown_amounts& a)
{
    std::string written = statement(a);
    return written.substr(1, written.size() - 2);
}

// The employee the tests enter most: a salary of 2000, every other answer 0.
inline shown_amounts earning_2000(const std::string& name)
{
    return {name, "2000", "0", "0", "2000", "160", "0", "0", "260", "1580"};
}

// The pay statements in what was written (standard output, or a terminal's
// screen), one after the other, each as statement() writes it: the
// terminal's line ends as the program wrote them, its control sequences
// left out.
inline std::string statements_in(std::string text)
{
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.erase(at, 1);
    text = without_sequences(text);
    std::string found;
    const std::string begins = "\n" + statement_labels::name;
    for (std::size_t at = text.find(begins); at != std::string::npos; at = text.find(begins, at + 1)) {
        std::size_t end = text.find("\n\n", at);
        found += text.substr(at, end == std::string::npos ? std::string::npos : end + 2 - at);
    }
    return found;
}

}  // namespace testing_support
