#include "payroll/dadfunc.h"
#include "payroll/print_report.h"
#include "payroll/read_employees.h"
#include "terminal/exit_status.h"
#include "terminal/input/line_source.h"
#include "terminal/keys/wait/key_wait.h"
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
    "nao aceita argumentos. Para ler as respostas de um arquivo: payroll < arquivo. Veja payroll --help.",
    "; o programa termina depois dos contracheques."};

}  // namespace

// Runs cycles of entry and report; after each report one key decides: a
// code of 48 (the digit 0) or above starts the next cycle, whose employees
// are added to the table, anything else ends the program.
//
// Exit status (terminal/exit_status.h): success when every answer was
// taken, answers_lost when something typed was lost (see read_employees),
// input_failed, terminal_failed, and those the terminal facilities end the
// program with at once.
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
    namespace status = terminal::exit_status;
    if (terminal::terminal_failed())
        return terminal::finish_program(status::terminal_failed);
    if (terminal::input.failed())
        return terminal::finish_program(status::input_failed);
    return terminal::finish_program(kept ? status::success : status::answers_lost);
}
