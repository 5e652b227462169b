/*
 * Gathers standard output in a buffer, follows the cursor's column and tells failures on standard
 * error. The insertion operators turn values into bytes for put, which flushes at once at a
 * terminal and otherwise when the next piece would not fit. Text from input takes its shown form
 * first if a terminal is to receive it. A failed write is told through tell_failure and then ends
 * the program.
 */
#include "terminal/output/output.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "terminal/exit_status.h"
#include "terminal/output/general_format.h"
#include "terminal/output/shown_text.h"

namespace terminal {

output cout;
const char* program_name = "";
const char* program_finishes = "";

namespace {

// Holds a single call: a later registration replaces the earlier one, and null means there is
// nothing to undo.
void (*undo_before_ending)() noexcept = nullptr;

// A tab to the next stop, every eight columns; a line end or a carriage
// return to the first column; a UTF-8 continuation byte takes none.
int column_after(int column, const char* bytes, std::size_t size)
{
    // At column 10 a tab gives (10 / 8 + 1) * 8 = 16, and at column 16 it gives 24.
    for (std::size_t k = 0; k < size; k++) {
        auto byte = static_cast<unsigned char>(bytes[k]);
        if (byte == '\n' || byte == '\r')
            column = 0;
        else if (byte == '\t')
            column = (column / 8 + 1) * 8;
        else if (byte >= 0x20 && (byte & 0xc0) != 0x80)
            column++;
    }
    return column;
}

void write_output(const char* bytes, std::size_t size)
{
    errno = 0;  // a write that takes nothing sets none
    if (write_fully(standard_output, bytes, size))
        return;
    tell_failure("escrever a saida", errno ? std::strerror(errno) : "nada foi escrito");
    end_program(exit_status::output_failed);
}

}  // namespace

bool output::to_terminal()
{
    // Asked once. shown_ is settled in the same step, so it must be read only after this call.
    if (to_terminal_ < 0) {
        std::optional<charset> terminal = standard_output_terminal();
        to_terminal_ = terminal ? 1 : 0;
        shown_ = terminal.value_or(eight_bit_charset);
    }
    return to_terminal_ == 1;
}

void output::put(const char* bytes, std::size_t size)
{
    column_ = column_after(column_, bytes, size);
    if (used_ + size > sizeof pending_) {
        flush();
        if (size > sizeof pending_) {
            write_output(bytes, size);
            return;
        }
    }
    std::memcpy(pending_ + used_, bytes, size);
    used_ += size;
    if (to_terminal())
        flush();
}

void output::flush()
{
    if (used_ == 0)
        return;
    std::size_t size = used_;
    // Emptied before the write, because a failed write is told through tell_operator, which
    // flushes again: with the count still set, the two would call each other without end.
    used_ = 0;
    write_output(pending_, size);
}

output::~output()
{
    flush();
}

output& output::operator<<(const char* text)
{
    put(text, std::strlen(text));
    return *this;
}

output& output::operator<<(from_input in)
{
    if (!to_terminal())
        return *this << in.text;
    std::string shown;
    append_shown(shown, in.text, shown_);
    // put counts columns on the shown form: a byte 0x01 goes out as ^A and moves the cursor by
    // two.
    put(shown.data(), shown.size());
    return *this;
}

output& output::operator<<(int value)
{
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    put(digits, static_cast<std::size_t>(end - digits));
    return *this;
}

output& output::operator<<(double value)
{
    char digits[16];
    put(digits, static_cast<std::size_t>(format_general(digits, value) - digits));
    return *this;
}

void undo_at_the_end(void (*undo)() noexcept)
{
    undo_before_ending = undo;
}

void run_the_undo() noexcept
{
    if (undo_before_ending)
        undo_before_ending();
}

void tell_operator(const char* text)
{
    cout.flush();
    write_fully(standard_error, text, std::strlen(text));
    write_fully(standard_error, "\n", 1);
}

// Called when standard output fails too: the flush then finds nothing left
// to write.
void tell_as_the_program(const char* text)
{
    char line[600];
    // Text too long for the line is cut, not written past it; one from tell_failure has at most
    // 511 bytes, which leaves room for the name.
    std::snprintf(line, sizeof line, "%s%s%s", program_name, *program_name ? ": " : "", text);
    tell_operator(line);
}

void tell_failure(const char* what, const char* reason, const char* then)
{
    char text[512];
    std::snprintf(text, sizeof text, "nao foi possivel %s: %s%s", what, reason, then);
    tell_as_the_program(text);
}

int tell_out_of_memory()
{
    tell_failure("reservar memoria", std::strerror(ENOMEM), the_program_ends);
    return exit_status::out_of_memory;
}

}  // namespace terminal
