#pragma once

// The entry dialogue's prompts, spelled here from what the manual and the
// README show the operator, never taken from the program: a slip in the
// program's own strings must still fail the tests.
#include <cstddef>
#include <iterator>
#include <string>

namespace testing_support::prompts {

// The code prompt's words, as found once per prompt on the screen.
inline const std::string code_label = "Entre com o codigo do funcionario:";

// Each prompt as its last line reads, up to the tab after which the answer
// is typed: what a test at a terminal waits for.
inline const std::string code = code_label + "\t";
inline const std::string or_exit = "Digite um numero negativo para SAIR:\t";
inline const std::string code_or_exit = code_label + " OU\n" + or_exit;
inline const std::string name = "Nome do funcionario:\t";
inline const std::string salary = "Salario:\t";
inline const std::string daytime_hours = "Horas extras diurnas:\t";
inline const std::string night_hours = "Horas extras noturnas:\t";
// "dapendentes" is the documented spelling, which operators and their
// scripts know: not to be corrected here alone.
inline const std::string dependents = "Numero de dapendentes:\t";
inline const std::string absences = "Numero de faltas:\t";
inline const std::string vouchers = "valor dos vales:\t";

// As the program writes them, each on a line of its own.
inline const std::string first_code = "\n" + code;
inline const std::string next_code = "\n" + code_or_exit;
inline const std::string name_prompt = "\n" + name;
// The six figures' prompts in the order asked; the first `count` of them as
// written, where a refusal or the end of input stops the dialogue.
inline const std::string numbers[] = {salary, daytime_hours, night_hours, dependents, absences, vouchers};
inline std::string first_numbers(std::size_t count)
{
    std::string written;
    for (std::size_t k = 0; k < count; k++)
        written += "\n" + numbers[k];
    return written;
}
inline const std::string number_prompts = first_numbers(std::size(numbers));
// Everything one employee is asked for after the code.
inline const std::string employee = name_prompt + number_prompts;

// Every prompt as written, each on its own line: what a reader of an
// echoed session strips to leave the answers alone.
inline const std::string each_written[] = {next_code,         first_code,        name_prompt,
                                           "\n" + numbers[0], "\n" + numbers[1], "\n" + numbers[2],
                                           "\n" + numbers[3], "\n" + numbers[4], "\n" + numbers[5]};

}  // namespace testing_support::prompts
