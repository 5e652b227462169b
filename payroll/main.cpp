#include "payroll/dadfunc.h"
#include "payroll/print_report.h"
#include "payroll/read_employees.h"
#include "terminal/input/line_source.h"
#include "terminal/keys/key_wait.h"
#include "terminal/output/output.h"
#include "terminal/program.h"

namespace {

constexpr terminal::program_text about{
    "payroll",
    "Uso: payroll\n"
    "Calculadora de folha de pagamento para o terminal: pede os funcionarios um a\n"
    "um (codigo, nome, salario, horas extras, dependentes, faltas e vales) e\n"
    "imprime o contracheque de cada um quando o codigo e 0 ou negativo.\n"
    "As respostas vem da entrada padrao: digitadas no terminal, ou de um arquivo\n"
    "ou pipe (payroll < arquivo). As regras estao no manual: man payroll.\n",
    "payroll: nao aceita argumentos. Para ler as respostas de um arquivo: payroll < arquivo. "
    "Veja payroll --help."};

}  // namespace

// Runs cycles of entry and report; after each report one key decides: a
// code of 48 (the digit 0) or above starts the next cycle, whose employees
// are added to the table, anything else ends the program.
//
// Exit status: 0 when every answer was taken, 1 when something typed was
// lost (see read_employees), 2 when standard output failed or the command
// line was refused, 3 when standard input could not be read, 4 when the
// terminal could not be switched, read or given back for the key, or shown
// the keys typed ahead, 5 when memory ran out.
int main(int argc, char** argv)
{
    if (int status = terminal::start_program(argc, argv, about); status >= 0)
        return status;

    dadfunc fcn[nf];
    int i = 0;
    int n = 0;
    int cod = 0;
    bool kept = true;

    do {
        if (!read_employees(fcn, i, n, cod))
            kept = false;
        print_report(fcn, n);
        cod = terminal::getch();
        if (cod < 48)
            cod = -1;
    } while (cod >= 0);
    if (terminal::terminal_failed())
        return terminal::terminal_failed_status;
    if (terminal::input.failed())
        return terminal::input_failed_status;
    return kept ? 0 : 1;
}
