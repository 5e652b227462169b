/*
 * Collects employees from the input into the caller's table and has the pay of each computed. A
 * positive code opens a record, whose seven answers follow in a fixed order; a code of 0 or below
 * ends the entry. A record counts only once it is complete and computed, so the first n entries
 * can be printed. The index i carries over between calls, so a later call appends.
 */
#include "payroll/read_employees.h"

#include <cstdio>

#include "payroll/compute_pay.h"
#include "terminal/input/line_reader.h"
#include "terminal/input/line_source.h"
#include "terminal/input/number_reader.h"
#include "terminal/output/output.h"

using terminal::cin;
using terminal::cout;
using terminal::reply;

namespace {

// One answer: a number, or a name, which is the whole line.
template <typename number>
reply read_answer(number& answer)
{
    return cin.read(answer);
}

// The reference to the array keeps sizeof at 25, the whole buffer; a pointer parameter would give
// the pointer's size.
reply read_answer(char (&nome)[sizeof dadfunc::nome])
{
    return terminal::read_line(nome, sizeof nome);
}

// Writes the prompt and reads its answer, asking again as long as the
// operator at a terminal types something that cannot be taken.
template <typename field>
reply ask(const char* prompt, field& answer)
{
    reply got;
    do {
        cout << prompt;
        got = read_answer(answer);
    } while (got == reply::retry);
    return got;
}

// The answers of one employee, in order, up to the first not taken.
reply read_fields(dadfunc& f)
{
    reply got = ask("\nNome do funcionario:\t", f.nome);
    if (got == reply::accepted)
        got = ask("\nSalario:\t", f.sal);
    if (got == reply::accepted)
        got = ask("\nHoras extras diurnas:\t", f.hed);
    if (got == reply::accepted)
        got = ask("\nHoras extras noturnas:\t", f.hen);
    if (got == reply::accepted)
        got = ask("\nNumero de dapendentes:\t", f.dp);
    if (got == reply::accepted)
        got = ask("\nNumero de faltas:\t", f.fal);
    if (got == reply::accepted)
        got = ask("\nvalor dos vales:\t", f.val);
    return got;
}

}  // namespace

bool read_employees(dadfunc (&fcn)[nf], int& i, int& n, int& cod)
{
    bool kept = true;
    reply got = ask("\nEntre com o codigo do funcionario:\t", cod);
    while (got == reply::accepted && cod > 0) {
        // Tested only after a positive code: with 100 records held, a code of 0 still ends the
        // entry with nothing lost.
        if (i == nf) {
            char full[80];
            std::snprintf(full, sizeof full, "a tabela esta cheia (%d funcionarios); a entrada termina aqui.", nf);
            terminal::tell_as_the_program(full);
            terminal::input.discard();
            kept = false;
            break;
        }
        // A failure part way leaves fcn[i] partly overwritten, but i has not moved, so n leaves it
        // out.
        got = read_fields(fcn[i]);
        if (got != reply::accepted) {
            terminal::tell_as_the_program(got == reply::refused
                                              ? "funcionario incompleto descartado: a entrada terminou na resposta recusada."
                                              : "funcionario incompleto descartado: a entrada terminou antes dos seus dados.");
            kept = false;
            break;
        }
        compute_pay(fcn[i]);
        i++;
        got = ask("\nEntre com o codigo do funcionario: OU\nDigite um numero negativo para SAIR:\t", cod);
    }
    n = i;
    // Input that ends at the code prompt loses no record and still gives true; a refused code
    // gives false.
    return kept && got != reply::refused;
}
