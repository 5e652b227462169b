#pragma once

// Scripted sessions and what the program must write for each: the same
// cases serve the program on POSIX and on Windows (under wine).
#include <ostream>
#include <string>
#include <vector>

namespace script_tests {

inline const std::string first_code = "\nEntre com o codigo do funcionario:\t";
inline const std::string next_code = "\nEntre com o codigo do funcionario: OU\nDigite um numero negativo para SAIR:\t";
inline const std::string name_prompt = "\nNome do funcionario:\t";
inline const std::string number_prompts =
    "\nSalario:\t\nHoras extras diurnas:\t\nHoras extras noturnas:\t\nNumero de dapendentes:\t"
    "\nNumero de faltas:\t\nvalor dos vales:\t";
inline const std::string employee = name_prompt + number_prompts;

inline std::string statement(const std::string& nome, const std::string& sal, const std::string& hes,
                      const std::string& slf, const std::string& gross, const std::string& inss,
                      const std::string& fal, const std::string& val, const std::string& ir,
                      const std::string& slq)
{
    return "\nNome:          \t\t" + nome + "\nRENDIMENTOS:" + "\nSalario:       \t\t" + sal +
           "\nHoras extras:  \t\t" + hes + "\nSalario familia:\t" + slf + "\nSalario BRUTO:\t\t" + gross +
           "\nDESCONTOS!" + "\nINSS:\t\t  " + inss + "\nFaltas:\t  " + fal + "\nVales:\t\t  " + val +
           "\nImposto de renda:\t" + ir + "\nLIQUIDO:" + "\nSalario LIQUIDO:\t" + slq + "\n\n";
}

inline const std::string joao = statement("Joao", "1000", "100", "27", "1127", "80", "18", "50", "146.51", "832.49");
inline std::string salary_2000(const std::string& nome)
{
    return statement(nome, "2000", "0", "0", "2000", "160", "0", "0", "260", "1580");
}

struct script_case {
    const char* why;
    std::string input;
    std::string out;
    int status;
    std::string err_mentions;  // text the standard error must hold; empty: nothing at all
};

inline void PrintTo(const script_case& c, std::ostream* os)
{
    *os << c.why;
}

// clang-format off
inline std::vector<script_case> script_cases()
{
    return {
        script_case{"worked_example", "7\nJoao\n1000 10 5 2 3 50\n-1\n",
                    first_code + employee + next_code + joao, 0, ""},
        script_case{"first_code_zero", "0\n", first_code, 0, ""},
        script_case{"first_code_negative", "-3\n", first_code, 0, ""},
        script_case{"code_zero_after_employees", "1\nAna\n2000 0 0 0 0 0\n0\n",
                    first_code + employee + next_code + salary_2000("Ana"), 0, ""},
        script_case{"name_with_spaces_and_empty_name", "1\nMaria da Silva\n2000 0 0 0 0 0\n1\n\n2000 0 0 0 0 0\n-1\n",
                    first_code + employee + next_code + employee + next_code +
                        salary_2000("Maria da Silva") + salary_2000(""), 0, ""},
        script_case{"answers_one_per_line", "7\nJoao\n1000\n10\n5\n\n  \n2\n3\n50\n-1\n",
                    first_code + employee + next_code + joao, 0, ""},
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
                    first_code + employee + next_code + name_prompt +
                        "\nSalario:\t\nHoras extras diurnas:\t\nHoras extras noturnas:\t" + salary_2000("Ana"),
                    1, "descartado"},
        script_case{"letters_for_a_number", "1\nAna\n2000 0 0 0 0 0\n2\nBia\nabc\n3\nCid\n1 1 1 1 1 1\n-1\n",
                    first_code + employee + next_code + name_prompt + "\nSalario:\t" + salary_2000("Ana"), 1, "linha 6"},
        script_case{"leftover_name_blocks_the_salary", "5 Joao\nMaria\n1000\n",
                    first_code + name_prompt + "\nSalario:\t", 1, "linha 1"},
        script_case{"refusal_ends_the_input_there", "1\nAna\nabc\n", first_code + name_prompt + "\nSalario:\t", 1,
                    "linha 3: valor invalido; a entrada termina aqui.\n"
                    "payroll: funcionario incompleto descartado: a entrada terminou na resposta recusada.\n"},
        script_case{"letters_for_a_code", "1\nAna\n2000 0 0 0 0 0\nfim\n",
                    first_code + employee + next_code + salary_2000("Ana"), 1, "linha 4"},
        script_case{"integer_beyond_32_bits", "1\nAna\n2000 4294967296\n",
                    first_code + name_prompt + "\nSalario:\t\nHoras extras diurnas:\t", 1, "linha 3: inteiro fora do limite de 32 bits"},
        script_case{"double_beyond_range", "1\nAna\n1e400\n", first_code + name_prompt + "\nSalario:\t", 1, "linha 3: numero fora do limite"},
        script_case{"exponent_without_digits", "1\nAna\n12e 0 0 0 0 0\n", first_code + name_prompt + "\nSalario:\t", 1, "linha 3"},
        script_case{"decimal_comma", "1\nAna\n1500,50 0 0 0 0 0\n-1\n", first_code + name_prompt + "\nSalario:\t", 1,
                    "linha 3: numero com virgula (use ponto decimal e nenhum separador de milhar)"},
        script_case{"thousands_separator", "1\nAna\n2000 0 0 0 0 0\n2\nBia\n1.500,50 0 0 0 0 0\n-1\n",
                    first_code + employee + next_code + name_prompt + "\nSalario:\t" + salary_2000("Ana"), 1,
                    "linha 6: numero com virgula"},
        script_case{"fraction_for_a_whole_number", "1\nAna\n2000 0 0 0 3.5 0\n-1\n",
                    first_code + name_prompt + "\nSalario:\t\nHoras extras diurnas:\t\nHoras extras noturnas:\t"
                        "\nNumero de dapendentes:\t\nNumero de faltas:\t", 1,
                    "linha 3: numero com casas decimais onde se espera um inteiro"},
        script_case{"fraction_for_a_code", "7.5\nAna\n", first_code, 1, "linha 1: numero com casas decimais"},
        script_case{"leading_zero_and_8_or_9", "1\nAna\n2000 0 0 0 0 0\n09\n",
                    first_code + employee + next_code + salary_2000("Ana"), 1, "linha 4: numero com zero a esquerda"},
        script_case{"letter_glued_to_a_number", "7x\nAna\n", first_code, 1, "linha 1: valor invalido"},
        script_case{"byte_order_mark_of_an_editor", "\xef\xbb\xbf" "7\nJoao\n1000 10 5 2 3 50\n-1\n",
                    first_code + employee + next_code + joao, 0, ""},
        script_case{"zero_byte_in_a_name", std::string("1\nJo\0ao\n", 8) + "2000 0 0 0 0 0\n-1\n",
                    first_code + name_prompt, 1, "linha 2: nome com um byte zero (NUL); a entrada termina aqui."},
        script_case{"crlf_line_ends", "7\r\nJoao\r\n1000 10 5 2 3 50\r\n-1\r\n",
                    first_code + employee + next_code + joao, 0, ""},
        script_case{"name_too_long", "1\nABCDEFGHIJKLMNOPQRSTUVWXY\n2000 0 0 0 0 0\n-1\n", first_code + name_prompt, 1, "linha 2: nome com mais de 24 bytes"},
        script_case{"accented_name_of_24_bytes", "1\nMaria da Conceicao Sou\xc3\xa7\n2000 0 0 0 0 0\n-1\n",
                    first_code + employee + next_code + salary_2000("Maria da Conceicao Sou\xc3\xa7"), 0, ""}
    };
}
// clang-format on

}  // namespace script_tests
