#pragma once

#include <cstddef>

namespace terminal {

class line_source;

// What a reader gives back for one answer.
enum class reply {
    accepted,  // the answer is stored
    retry,     // refused on a terminal: the operator was told why; ask again
    refused,   // refused in a script: the line was named and the input ended
    ended,     // the input is over
};

// Why an answer was refused: what went wrong, for a script's log, and what to
// type instead, for an operator at the terminal. A refusal for a limit
// writes it as {}, in either text, for the bound its reader was given.
struct refusal {
    const char* problem;
    const char* advice;
};

inline constexpr refusal not_a_number{"valor invalido", "Valor invalido: digite um numero."};
inline constexpr refusal integer_out_of_range{
    "inteiro fora do limite de 32 bits",
    "Numero fora do limite: digite um inteiro entre -2147483648 e 2147483647."};
inline constexpr refusal double_out_of_range{
    "numero fora do limite de um double", "Numero grande demais: digite um valor menor."};
inline constexpr refusal not_a_whole_number{
    "numero com casas decimais onde se espera um inteiro", "Valor invalido: digite um numero inteiro, sem casas decimais."};
inline constexpr refusal decimal_comma{
    "numero com virgula (use ponto decimal e nenhum separador de milhar)",
    "Valor invalido: use ponto decimal, sem separador de milhar (1500.50, nao 1.500,50)."};
inline constexpr refusal octal_digit{
    "numero com zero a esquerda e digito 8 ou 9 (um zero a esquerda indica octal)",
    "Valor invalido: zero a esquerda indica octal (digitos 0 a 7); digite sem o zero."};
inline constexpr refusal name_with_zero_byte{
    "nome com um byte zero (NUL)", "Nome invalido: o nome nao pode conter um byte zero (Ctrl+@)."};
inline constexpr refusal rest_of_line_too_long{
    "mais de {} bytes depois do numero na mesma linha",
    "Linha longa demais: digite menos numeros por linha."};
inline constexpr refusal name_too_long{
    "nome com mais de {} bytes (uma letra acentuada ocupa dois)",
    "Nome longo demais: digite no maximo {} bytes (uma letra acentuada ocupa dois)."};

// Tells the operator about a refused answer found on input line `line`. At a
// terminal the operator can simply type again, and whatever was typed after
// the answer was meant for later prompts and goes; in a script every later
// answer would land in the wrong field, so the input ends here. `bound` is
// the limit a refusal for one names.
reply refuse(line_source& source, long line, const refusal& why, std::size_t bound = 0);

}  // namespace terminal
