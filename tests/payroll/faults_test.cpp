// The program under input that is cut short, slow, unreadable, huge or not
// text at all.
#include <csignal>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "payroll/script_cases.h"
#include "support/pay_statement.h"
#include "support/programs.h"
#include "support/prompts.h"
#include "support/run.h"
#include "support/scratch_directory.h"
#include "support/text.h"
#include "support/worked_example.h"
#include "support/written_input.h"

using testing_support::outcome;
using testing_support::payroll_program;
using testing_support::run;
using testing_support::bytes;

namespace {

namespace statement_labels = testing_support::statement_labels;
namespace worked_example = testing_support::worked_example;
const std::string& first_code = testing_support::prompts::first_code;
const std::string joao_script = worked_example::session();

TEST(faults, a_script_cut_at_every_byte_ends_by_the_rules)
{
    const outcome whole = run(payroll_program(), joao_script);
    ASSERT_EQ(0, whole.status);
    const std::size_t vouchers = joao_script.find(worked_example::vouchers);
    const std::size_t statement = whole.out.find("\nNome:");

    for (std::size_t cut = 0; cut <= joao_script.size(); cut++) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
        outcome got = run(payroll_program(), joao_script.substr(0, cut));
        ASSERT_FALSE(got.timed_out);
        ASSERT_TRUE(got.status == 0 || got.status == 1) << got.status;
        // Something lost is always said, and only then.
        EXPECT_EQ(got.status == 1, !got.err.empty()) << got.err;
        // The prompts are those of the whole run, as far as the input went.
        std::size_t statement_at = got.out.find("\nNome:");
        std::string prompts = got.out.substr(0, statement_at);
        EXPECT_EQ(whole.out.substr(0, prompts.size()), prompts);
        EXPECT_LE(prompts.size(), statement);
        bool complete = cut > vouchers;  // the vouchers read, at least their first digit
        EXPECT_EQ(complete, statement_at != std::string::npos);
        if (cut == vouchers + 1) {
            const std::string first_digit = worked_example::vouchers.substr(0, 1);
            EXPECT_NE(std::string::npos, got.out.find("\n" + statement_labels::vouchers + first_digit + "\n"));
        }
        if (cut >= joao_script.size() - 1) {
            EXPECT_EQ(whole.out, got.out);
        }
    }
}

TEST(faults, lines_of_megabytes_are_read_by_the_rules)
{
    const std::string spaces(4 << 20, ' ');
    const std::string digits(4 << 20, '1');
    const std::string zeros(4 << 20, '0');

    // A huge name is refused like any name over 24 bytes.
    outcome name = run(payroll_program(), "1\n" + std::string(4 << 20, 'x') + "\n");
    EXPECT_EQ(1, name.status);
    EXPECT_NE(std::string::npos, name.err.find("linha 2: nome com mais de 24")) << name.err;

    // Spaces are skipped however many; zeros mean nothing in a double.
    outcome padded = run(payroll_program(), spaces + "1\nAna\n" + zeros + "2000" + spaces + "0 0 0 0 0\n-1\n");
    EXPECT_EQ(0, padded.status) << padded.err;
    EXPECT_NE(std::string::npos, padded.out.find("\n" + testing_support::statement_labels::net + "1580\n"));

    // Megabytes of digits are a number too large, refused whole.
    outcome huge_integer = run(payroll_program(), digits + "\n");
    EXPECT_EQ(1, huge_integer.status);
    EXPECT_NE(std::string::npos, huge_integer.err.find("linha 1: inteiro fora do limite de 32 bits")) << huge_integer.err;
    outcome huge_double = run(payroll_program(), "1\nAna\n" + digits + "\n");
    EXPECT_EQ(1, huge_double.status);
    EXPECT_NE(std::string::npos, huge_double.err.find("linha 3: numero fora do limite de um double")) << huge_double.err;
}

TEST(faults, invalid_utf8_and_zero_bytes_are_read_by_the_rules)
{
    // In a name invalid UTF-8 is kept byte for byte (a zero byte is refused:
    // see the scripts).
    outcome named = run(payroll_program(), "2\n\xff\xfe\xc3(\n2000 0 0 0 0 0\n-1\n");
    EXPECT_EQ(0, named.status) << named.err;
    EXPECT_NE(std::string::npos, named.out.find("\n" + testing_support::statement_labels::name + "\xff\xfe\xc3(\n" + testing_support::statement_labels::earnings));

    // In a number neither is a number.
    for (std::string bad : {bytes("1\nAna\n20\0" "00\n"), std::string("1\nAna\n\xc3\xa9\n")}) {
        outcome got = run(payroll_program(), bad);
        EXPECT_EQ(1, got.status);
        EXPECT_NE(std::string::npos, got.err.find("linha 3")) << got.err;
    }
}

// Standard input that cannot be read is no end of the input: the operator
// and the script's caller are told, with a status of its own, after the
// statements of the employees read before.
TEST(faults, unreadable_standard_input_is_told_with_status_3)
{
    int directory = ::open("/", O_RDONLY);
    struct unreadable {
        const char* what;
        int fd;
        const char* error;
    };
    for (const unreadable& input : {unreadable{"closed", -1, "Bad file descriptor"},
                                    unreadable{"a directory", directory, "Is a directory"}}) {
        SCOPED_TRACE(input.what);
        outcome got = testing_support::run_reading(payroll_program(), input.fd);
        EXPECT_FALSE(got.timed_out);
        EXPECT_EQ(first_code, got.out);
        EXPECT_EQ(std::string("payroll: nao foi possivel ler a entrada: ") + input.error + "; a entrada termina aqui.\n",
                  got.err);
        EXPECT_EQ(3, got.status);
    }
    ::close(directory);
}

// A pipe whose writer left it non-blocking, and pauses between employees:
// the program waits for the second as for any slow writer.
TEST(faults, a_pipe_left_non_blocking_is_waited_for)
{
    // The worked example's employee, without the code that would end it.
    const std::string first = joao_script.substr(0, joao_script.rfind(worked_example::end));
    testing_support::written_input slow({first, "8\nMaria\n", "2000 0 0 0 0 0\n-1\n"},
                                        {.drained = true, .nonblocking = true});
    outcome got = testing_support::run_reading(payroll_program(), slow.fd());
    EXPECT_EQ(0, got.status) << got.err;
    EXPECT_EQ("", got.err);
    EXPECT_NE(std::string::npos, got.out.find(worked_example::statement));
    EXPECT_NE(std::string::npos, got.out.find(script_tests::salary_2000("Maria")));
}

// A full table's statements: far more than the smallest file size limit.
std::string full_table()
{
    std::string script;
    for (int k = 1; k <= 100; k++)
        script += std::to_string(k) + "\nAna\n2000 0 0 0 0 0\n";
    return script + "-1\n";
}

// Output past the file size limit (ulimit -f) is output lost: told, with
// the status for output that cannot be written, and not ended by SIGXFSZ.
TEST(faults, a_file_past_its_size_limit_is_told_with_status_2)
{
    testing_support::scratch_directory folder("size_limit");
    outcome limited = run({"sh", "-c", "ulimit -f 1; exec \"$0\" > \"$1\"", payroll_program(), folder / "out"},
                          full_table());
    EXPECT_EQ(0, limited.signal) << "ended by a signal";
    EXPECT_EQ(2, limited.status);
    EXPECT_EQ("payroll: nao foi possivel escrever a saida: File too large\n", limited.err);
}

// The programs a test runs start with `disposition` for SIGPIPE, whatever
// the test was started with (a package build ignores it).
class pipe_signal_for_children {
public:
    explicit pipe_signal_for_children(void (*disposition)(int)) : found_(::signal(SIGPIPE, disposition)) {}
    ~pipe_signal_for_children() { ::signal(SIGPIPE, found_); }
    pipe_signal_for_children(const pipe_signal_for_children&) = delete;
    pipe_signal_for_children& operator=(const pipe_signal_for_children&) = delete;

private:
    void (*found_)(int);
};

// Standard output a pipe whose reader has gone before the first write: a
// FIFO opened for reading and writing, then for writing, and the reader
// closed.
outcome into_a_pipe_with_no_reader(const std::string& fifo)
{
    return run({"sh", "-c", "mkfifo \"$1\" && exec 3<>\"$1\" 4>\"$1\" 3<&- && exec \"$0\" >&4 4>&-",
                payroll_program(), fifo},
               joao_script);
}

// Output into a pipe whose reader has gone ends the program by SIGPIPE, as
// it ends the usual filters, with nothing said; where SIGPIPE is ignored,
// the write fails instead, and that is told as any write that fails.
TEST(faults, a_pipe_whose_reader_has_gone_ends_the_program_by_sigpipe_unless_ignored)
{
    testing_support::scratch_directory folder("no_reader");
    {
        pipe_signal_for_children as_usual(SIG_DFL);
        outcome got = into_a_pipe_with_no_reader(folder / "default");
        EXPECT_EQ(SIGPIPE, got.signal);
        EXPECT_EQ("", got.err);
    }
    {
        pipe_signal_for_children ignored(SIG_IGN);
        outcome got = into_a_pipe_with_no_reader(folder / "ignored");
        EXPECT_EQ(0, got.signal);
        EXPECT_EQ(2, got.status);
        EXPECT_EQ("payroll: nao foi possivel escrever a saida: Broken pipe\n", got.err);
    }
}

}  // namespace
