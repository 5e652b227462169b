/*
 * Builds the table of payroll sessions as plain data: the bytes fed to standard input, the exact
 * standard output, the exit status and a text expected on standard error. script_cases() is the
 * entry point; it holds the hand-written rows and then appends those that recorded_cases()
 * generates from bare figures. Expected output is glued together from shared prompt texts and
 * statement texts, prompts first and statements after them, because the program prints its
 * statements once the entries are over. Entries completed before a refused answer still get their
 * statements, so failing rows often end with one.
 */
#pragma once

// Scripted sessions and what the program must write for each: the same
// cases serve the program on POSIX and on Windows (under wine).
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/pay_statement.h"
#include "support/prompts.h"
#include "support/worked_example.h"

namespace script_tests {

namespace worked_example = testing_support::worked_example;
using testing_support::prompts::employee;
using testing_support::prompts::first_code;
using testing_support::prompts::first_numbers;
using testing_support::prompts::name_prompt;
using testing_support::prompts::next_code;

inline std::string statement(const std::string& nome, const std::string& sal, const std::string& hes,
                             const std::string& slf, const std::string& gross, const std::string& inss,
                             const std::string& fal, const std::string& val, const std::string& ir,
                             const std::string& slq)
{
    // The braced list is positional, so its order must stay in step with the parameters above. The
    // namespace has to be spelled out: the bare name would find this function, which hides the
    // other one.
    return testing_support::statement({nome, sal, hes, slf, gross, inss, fal, val, ir, slq});
}

inline const std::string& joao = testing_support::worked_example::statement;
// Expected statement for the answers "2000 0 0 0 0 0", which many rows use when the pay itself is
// not the point. Only the name varies. By the rates the other rows show, 8% of 2000 is 160 and 13%
// is 260, which leaves a net of 1580.
inline std::string salary_2000(const std::string& nome)
{
    return testing_support::statement(testing_support::earning_2000(nome));
}

// An aggregate filled by position in every row, so adding or moving a field means going through
// all the rows, including the one recorded_cases() builds.
struct script_case {
    // Not owned. The rows point it at string literals, which live as long as the program, so
    // copying or moving a case is harmless. Their letters, digits and underscores are also what
    // GoogleTest accepts in a parameterised test's name.
    const char* why;
    // A std::string, since input may hold a zero byte: the row "zero_byte_in_a_name" passes the
    // length 8 explicitly, as the constructor without a length would stop after "Jo".
    std::string input;
    // Ends with the last prompt reached, then any statements. The number given to first_numbers is
    // the position of the last figure asked for: input that stops after "1000 1" has answered two,
    // so the third prompt is out and the row uses first_numbers(3).
    std::string out;
    // 0 when the session ends at a code prompt, by a code of zero or below or by the end of input;
    // 1 when an answer is refused or the input ends inside an employee.
    int status;
    std::string err_mentions;  // text the standard error must hold; empty: nothing at all
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// script_case. Without it a failing case would be shown as raw bytes instead of its name.
inline void PrintTo(const script_case& c, std::ostream* os)
{
    *os << c.why;
}

// Sessions whose statements differ when the pay rules are evaluated with a
// 53-bit (double) or a 113-bit (IEEE quad) significand instead of the
// x87's 64 bits, with what the x87 prints, recorded on amd64: the program
// must print the same on every machine.
struct recorded {
    const char* why;
    // Six numbers, not five: the hours are two, by day and then by night.
    const char* answers;  // salary, hours, dependents, absences, vouchers
    // Nine figures in this order, without the name. recorded_cases() reads them by index 0 to 8
    // with no bounds check, so a row with fewer is undefined behaviour.
    std::vector<std::string> shown;  // sal, hes, slf, gross, inss, fal, val, ir, slq
};

inline std::vector<script_case> recorded_cases()
{
    // Figures are kept exactly as printed, so do not tidy them by hand. Night hours weigh 1.2, so
    // -30 by day and 25 by night should cancel, yet -4.34142e-13 remains from rounding, and that
    // trace is the point of the row. 74990.25 shows as 74990.2, six digits with the tie going to
    // even. 1.7e308 with 200 hours gives 2.125e308, beyond a double, hence inf; the net is then
    // inf minus inf, and the x87's default NaN has its sign bit set, hence "-nan".
    std::vector<recorded> rows{
        recorded{"x87_overtime_that_double_loses_and_quad_shifts", "62522.49 -30 25 0 0 0",
                 {"62522.5", "-4.34142e-13", "0", "62522.5", "5001.8", "0", "0", "8127.92", "49392.8"}},
        recorded{"x87_overtime_a_cent_below_double", "780.3 90 225 0 0 0",
                 {"780.3", "1755.67", "0", "2535.97", "62.424", "0", "0", "329.677", "2143.87"}},
        recorded{"x87_exponent_range_until_the_store", "1e308 10 0 0 0 0",
                 {"1e+308", "6.25e+306", "0", "1.0625e+308", "8e+306", "0", "0", "1.38125e+307", "8.44375e+307"}},
        recorded{"x87_default_nan_after_an_overflow", "1.7e308 200 0 0 0 0",
                 {"1.7e+308", "inf", "0", "inf", "1.36e+307", "0", "0", "inf", "-nan"}},
        recorded{"x87_negative_salary_without_hours", "-100 0 0 0 0 0",
                 {"-100", "-0", "0", "-100", "-8", "0", "0", "-13", "-79"}},
        recorded{"x87_overtime_cancelling_to_a_trace", "4324.62 150 -125 -99544 97332 237.76",
                 {"4324.62", "1.49925e-13", "-1.34384e+06", "-1.33952e+06", "345.97", "2630774", "237.76", "-174138", "-3.79674e+06"}},
        recorded{"x87_overtime_last_digit_against_double", "0.23 -289 158 -960897 14 935.53",
                 {"0.23", "-0.142888", "-1.29721e+07", "-1.29721e+07", "0.0184", "0", "935.53", "-1.68637e+06", "-1.12867e+07"}},
        recorded{"x87_overtime_and_gross_against_quad", "53.30 -90 -68 5 4 292.94",
                 {"53.3", "-57.1642", "67.5", "63.6358", "4.264", "1", "292.94", "8.27265", "-242.841"}},
        recorded{"x87_allowance_of_many_dependents", "4.04 143 284 -41159 -5 824.07",
                 {"4.04", "12.216", "-555646", "-555630", "0.3232", "0", "824.07", "-72231.9", "-484223"}},
        recorded{"x87_gross_against_double", "65.48 300 -235 4 20950 223.02",
                 {"65.48", "7.3665", "54", "126.847", "5.2384", "8573", "223.02", "16.49", "-8690.9"}},
        recorded{"x87_gross_against_both", "74990.25 22 -125 1 25 875.51",
                 {"74990.2", "-59992.2", "13.5", "15011.6", "5999.22", "11717", "875.51", "1951.5", "-5531.68"}},
        recorded{"x87_gross_below_both", "83.81 102 -255 3 10 716.15",
                 {"83.81", "-106.858", "40.5", "17.4522", "6.7048", "5", "716.15", "2.26879", "-712.671"}},
        recorded{"x87_gross_against_quad", "29.78 296 -261 5 4 82.12",
                 {"29.78", "-3.20135", "67.5", "94.0787", "2.3824", "0", "82.12", "12.2302", "-2.65397"}},
        recorded{"x87_deduction_just_below_a_whole_amount", "8364.80 28 74 -17370 25 10.47",
                 {"8364.8", "6106.3", "-234495", "-220024", "669.184", "1306", "10.47", "-28603.1", "-193406"}},
        recorded{"x87_large_deduction_just_below_a_whole_amount", "-1196038.16 -299 -234 4 -56000 152.05",
                 {"-1.19604e+06", "4.33414e+06", "54", "3.13816e+06", "-95683.1", "418613355", "152.05", "407961", "-4.15788e+08"}},
        recorded{"x87_income_tax_against_double", "0.20 96 -171 4 40607 715.68",
                 {"0.2", "-0.1365", "54", "54.0635", "0.016", "50", "715.68", "7.02825", "-718.661"}},
        recorded{"x87_income_tax_against_both", "-19.88 81 -60 1 0 958.22",
                 {"-19.88", "-1.11825", "13.5", "-7.49825", "-1.5904", "0", "958.22", "-0.974773", "-963.153"}},
        recorded{"x87_income_tax_against_quad", "54645.50 288 -240 0 -85016 764.86",
                 {"54645.5", "3.63798e-12", "0", "54645.5", "4371.64", "-29035886", "764.86", "7103.91", "2.90783e+07"}},
        recorded{"x87_net_against_double", "92.05 -354 295 3 15 933.32",
                 {"92.05", "-7.53841e-15", "40.5", "132.55", "7.364", "8", "933.32", "17.2315", "-833.366"}},
        recorded{"x87_net_against_quad", "0.25 168 -140 2 77989 227.83",
                 {"0.25", "9.71445e-18", "27", "27.25", "0.02", "121", "227.83", "3.5425", "-325.143"}},
        recorded{"x87_net_against_both", "0.50 264 -220 4 95336 780.67",
                 {"0.5", "3.05311e-17", "54", "54.5", "0.04", "297", "780.67", "7.085", "-1030.3"}}
    };
    std::vector<script_case> cases;
    for (const recorded& r : rows) {
        const std::vector<std::string>& v = r.shown;
        // Every row becomes the same session: code 1, name P, the six answers on one line, then -1
        // to end. The explicit std::string is needed because two character pointers cannot be
        // added. The pointer in r.why may be copied although rows dies on return, since it points
        // at a literal. The empty last field demands a silent standard error.
        cases.push_back({r.why, std::string("1\nP\n") + r.answers + "\n-1\n",
                         first_code + employee + next_code + statement("P", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]),
                         0, ""});
    }
    return cases;
}

// clang-format off
inline std::vector<script_case> script_cases()
{
    // Points that are easy to miss when adding rows: a refusal ends the input there, so "Cid",
    // typed after the refused "abc", gets no statement. Line numbers in the expected messages
    // count input lines from 1 over the whole session. Numbers may be spread over lines with blank
    // ones between, but a blank line where a name is due is an empty name. A leading zero means
    // octal, so 010 is 8 for a count and 09 is refused, while the salary 010 is 10. The name limit
    // counts bytes: 22 plain ones and a two-byte letter just fit in 24.
    std::vector<script_case> cases{
        script_case{"worked_example", worked_example::session(), worked_example::output, 0, ""},
        script_case{"first_code_zero", "0\n", first_code, 0, ""},
        script_case{"first_code_negative", "-3\n", first_code, 0, ""},
        script_case{"code_zero_after_employees", "1\nAna\n2000 0 0 0 0 0\n0\n",
                    first_code + employee + next_code + salary_2000("Ana"), 0, ""},
        script_case{"name_with_spaces_and_empty_name", "1\nMaria da Silva\n2000 0 0 0 0 0\n1\n\n2000 0 0 0 0 0\n-1\n",
                    first_code + employee + next_code + employee + next_code +
                        salary_2000("Maria da Silva") + salary_2000(""), 0, ""},
        script_case{"answers_one_per_line",
                    worked_example::code + "\n" + worked_example::name + "\n" + worked_example::salary + "\n" +
                        worked_example::daytime_hours + "\n" + worked_example::night_hours + "\n\n  \n" +
                        worked_example::dependents + "\n" + worked_example::absences + "\n" + worked_example::vouchers +
                        "\n" + worked_example::end + "\n",
                    worked_example::output, 0, ""},
        script_case{"same_code_twice", "5\nA\n2000 0 0 0 0 0\n5\nB\n2000 0 0 0 0 0\n-1\n",
                    first_code + employee + next_code + employee + next_code + salary_2000("A") + salary_2000("B"), 0, ""},
        script_case{"octal_and_hex_answers", "0x1\nBases\n010 0x10 0 010 0 0\n00\n",
                    first_code + employee + next_code +
                        statement("Bases", "10", "1", "108", "119", "0.8", "0", "0", "15.47", "102.73"), 0, ""},
        script_case{"negative_figures_print_signed", "1\nNeg\n1000 0 0 0 -3 2000\n-1\n",
                    first_code + employee + next_code +
                        statement("Neg", "1000", "0", "0", "1000", "80", "-18", "2000", "130", "-1192"), 0, ""},
        script_case{"large_amounts_in_exponent_form", "1\nBig\n1234567 0 0 0 0 0\n-1\n",
                    first_code + employee + next_code +
                        statement("Big", "1.23457e+06", "0", "0", "1.23457e+06", "98765.4", "0", "0", "160494", "975308"), 0, ""},
        script_case{"gross_in_extended_precision", "1\nX\n15.56 177 346 1 0 0\n-1\n",
                    first_code + employee + next_code +
                        statement("X", "15.56", "57.5915", "13.5", "86.6514", "1.2448", "0", "0", "11.2647", "74.142"), 0, ""},
        script_case{"end_of_input_at_a_code_prompt", "1\nAna\n2000 0 0 0 0 0\n",
                    first_code + employee + next_code + salary_2000("Ana"), 0, ""},
        script_case{"empty_input", "", first_code, 0, ""},
        script_case{"end_of_input_inside_an_employee", "1\nAna\n2000 0 0 0 0 0\n2\nBia\n1000 1\n",
                    first_code + employee + next_code + name_prompt + first_numbers(3) + salary_2000("Ana"),
                    1, "descartado"},
        script_case{"letters_for_a_number", "1\nAna\n2000 0 0 0 0 0\n2\nBia\nabc\n3\nCid\n1 1 1 1 1 1\n-1\n",
                    first_code + employee + next_code + name_prompt + first_numbers(1) + salary_2000("Ana"), 1, "linha 6"},
        script_case{"leftover_name_blocks_the_salary", "5 Joao\nMaria\n1000\n",
                    first_code + name_prompt + first_numbers(1), 1, "linha 1"},
        script_case{"refusal_ends_the_input_there", "1\nAna\nabc\n", first_code + name_prompt + first_numbers(1), 1,
                    "linha 3: valor invalido; a entrada termina aqui.\n"
                    "payroll: funcionario incompleto descartado: a entrada terminou na resposta recusada.\n"},
        script_case{"letters_for_a_code", "1\nAna\n2000 0 0 0 0 0\nfim\n",
                    first_code + employee + next_code + salary_2000("Ana"), 1, "linha 4"},
        script_case{"integer_beyond_32_bits", "1\nAna\n2000 4294967296\n",
                    first_code + name_prompt + first_numbers(2), 1, "linha 3: inteiro fora do limite de 32 bits"},
        script_case{"double_beyond_range", "1\nAna\n1e400\n", first_code + name_prompt + first_numbers(1), 1, "linha 3: numero fora do limite"},
        script_case{"exponent_without_digits", "1\nAna\n12e 0 0 0 0 0\n", first_code + name_prompt + first_numbers(1), 1, "linha 3"},
        script_case{"decimal_comma", "1\nAna\n1500,50 0 0 0 0 0\n-1\n", first_code + name_prompt + first_numbers(1), 1,
                    "linha 3: numero com virgula (use ponto decimal e nenhum separador de milhar)"},
        script_case{"thousands_separator", "1\nAna\n2000 0 0 0 0 0\n2\nBia\n1.500,50 0 0 0 0 0\n-1\n",
                    first_code + employee + next_code + name_prompt + first_numbers(1) + salary_2000("Ana"), 1,
                    "linha 6: numero com virgula"},
        script_case{"fraction_for_a_whole_number", "1\nAna\n2000 0 0 0 3.5 0\n-1\n",
                    first_code + name_prompt + first_numbers(5), 1,
                    "linha 3: numero com casas decimais onde se espera um inteiro"},
        script_case{"fraction_for_a_code", "7.5\nAna\n", first_code, 1, "linha 1: numero com casas decimais"},
        script_case{"leading_zero_and_8_or_9", "1\nAna\n2000 0 0 0 0 0\n09\n",
                    first_code + employee + next_code + salary_2000("Ana"), 1, "linha 4: numero com zero a esquerda"},
        script_case{"letter_glued_to_a_number", "7x\nAna\n", first_code, 1, "linha 1: valor invalido"},
        script_case{"byte_order_mark_of_an_editor", "\xef\xbb\xbf" + worked_example::session(), worked_example::output, 0, ""},
        script_case{"zero_byte_in_a_name", std::string("1\nJo\0ao\n", 8) + "2000 0 0 0 0 0\n-1\n",
                    first_code + name_prompt, 1, "linha 2: nome com um byte zero (NUL); a entrada termina aqui."},
        script_case{"crlf_line_ends", worked_example::session("\r\n"), worked_example::output, 0, ""},
        script_case{"name_too_long", "1\nABCDEFGHIJKLMNOPQRSTUVWXY\n2000 0 0 0 0 0\n-1\n", first_code + name_prompt, 1, "linha 2: nome com mais de 24 bytes"},
        script_case{"accented_name_of_24_bytes", "1\nMaria da Conceicao Sou\xc3\xa7\n2000 0 0 0 0 0\n-1\n",
                    first_code + employee + next_code + salary_2000("Maria da Conceicao Sou\xc3\xa7"), 0, ""}
    };
    // The temporary vector lives until the loop ends, and the reference is not const, so each
    // case's strings can be moved out rather than copied.
    for (script_case& c : recorded_cases())
        cases.push_back(std::move(c));
    // Each call builds the whole table afresh, so a caller may change its copy without affecting
    // another's.
    return cases;
}
// clang-format on

}  // namespace script_tests
