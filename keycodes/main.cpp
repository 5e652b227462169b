// Shows the codes the key wait gives for each key pressed, so an operator
// can see what the program makes of their terminal.
#include <string>

#include "terminal/exit_status.h"
#include "terminal/keys/wait/key_wait.h"
#include "terminal/output/output.h"
#include "terminal/program.h"

using terminal::cout;
using terminal::getch;

namespace {

// Ctrl+C twice in a row ends it, so that Ctrl+C itself can still be shown.
constexpr int ctrl_c = 3;

constexpr terminal::program_text about{
    "keycodes",
    "Uso: keycodes\n"
    "Mostra, para cada tecla pressionada, os codigos que o payroll recebe dela\n"
    "depois dos contracheques, e como o terminal informa as teclas.\n"
    "Ctrl+C duas vezes seguidas termina.\n",
    "nao aceita argumentos; le as teclas do terminal. Veja keycodes --help.",
    terminal::the_program_ends};

const char* described(terminal::key_reports reports)
{
    switch (reports) {
    case terminal::key_reports::kitty: return "protocolo de teclado kitty";
    case terminal::key_reports::modified_keys: return "teclas modificadas do xterm (modifyOtherKeys)";
    case terminal::key_reports::console: return "eventos de tecla do console Windows";
    case terminal::key_reports::plain: break;
    }
    return "simples (caracteres e sequencias de escape)";
}

}  // namespace

int main(int argc, char** argv)
{
    if (int status = terminal::start_program(argc, argv, about); status >= 0)
        return status;
    auto [reports, name] = terminal::describe_terminal();
    cout << "keycodes: cada tecla mostra os codigos que getch devolve.\n";
    // The name comes from the terminal: shown, never obeyed.
    if (name.empty())
        cout << "Terminal: nao se identificou\n";
    else
        cout << "Terminal: " << terminal::from_input{name.c_str()} << "\n";
    cout << "Modo do teclado: " << described(reports) << "\n"
         << "Ctrl+C duas vezes seguidas termina.\n";
    int previous = -2;
    for (;;) {
        // Keys typed in one burst are each shown in turn.
        int code = getch();
        if (code < 0 && terminal::terminal_failed())
            return terminal::finish_program(terminal::exit_status::terminal_failed);
        if (code < 0) {
            terminal::tell_as_the_program("nao ha terminal para ler as teclas.");
            return terminal::finish_program(terminal::exit_status::no_terminal);
        }
        cout << code;
        if (code == 0)
            cout << " " << getch();
        cout << "\n";
        if (code == ctrl_c && previous == ctrl_c)
            return terminal::finish_program(terminal::exit_status::success);
        previous = code;
    }
}
