// The input as it really arrives: a byte at a time from a writer that is
// slower than the reader, from a pipe or terminal left non-blocking, through
// signals, failing, in lines of any length, and saved by an editor.
#include "terminal/input/line_source.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/allocations.h"
#include "support/piped_input.h"
#include "support/text.h"
#include "support/written_input.h"
#include "terminal/input/line_reader.h"
#include "terminal/input/number_reader.h"
#include "terminal/output/output.h"

using terminal::reply;
using testing_support::written_input;

namespace {

// A code with the salary after it on its line, the name, and two hours on
// two lines, the second with the next code after it: every way the two
// readers share the input.
const std::string script = "7 1000.5\nMaria da Silva\n10\n5 -1\n";
const std::string taken = "7|Maria da Silva|1000.5|10|5|-1|ended";

// What the readers take from `fd`, answer after answer, as that text.
std::string answers(int fd)
{
    terminal::line_source source(fd, false);
    terminal::number_reader numbers(source);
    std::string seen;
    auto note = [&](reply got, const std::string& value) {
        seen += (got == reply::accepted ? value : "(not taken)") + "|";
    };
    int code = 0, day = 0, night = 0, next = 0;
    char name[25] = "";
    double salary = 0;
    reply got = numbers.read(code);
    note(got, std::to_string(code));
    got = terminal::read_line(source, name, sizeof name);
    note(got, name);
    got = numbers.read(salary);
    char shown[32];
    std::snprintf(shown, sizeof shown, "%g", salary);
    note(got, shown);
    got = numbers.read(day);
    note(got, std::to_string(day));
    got = numbers.read(night);
    note(got, std::to_string(night));
    got = numbers.read(next);
    note(got, std::to_string(next));
    return seen + (numbers.read(code) == reply::ended ? "ended" : "more");
}

TEST(line_source, reads_the_whole_script_at_once)
{
    testing_support::piped_input whole(script);
    EXPECT_EQ(taken, answers(whole.fd()));
}

void interrupt(int) {}

// The writer gives each byte only once the reader has taken the one before,
// so the reader finds the pipe empty at every byte: a read that would block
// waits, whether or not the pipe was left non-blocking; a signal that
// interrupts the wait (a handler installed without SA_RESTART) is waited
// through.
TEST(line_source, waits_at_every_byte_for_a_slow_writer_through_signals)
{
    struct sigaction quiet{};
    quiet.sa_handler = interrupt;
    sigemptyset(&quiet.sa_mask);
    struct sigaction before{};
    ASSERT_EQ(0, ::sigaction(SIGUSR1, &quiet, &before));

    for (bool nonblocking : {false, true}) {
        for (bool signals : {false, true}) {
            SCOPED_TRACE(std::string(nonblocking ? "non-blocking" : "blocking") + (signals ? ", signals" : ""));
            written_input slow(written_input::bytewise(script), {.drained = true, .nonblocking = nonblocking});
            std::atomic<bool> done{false};
            pthread_t reader = ::pthread_self();
            std::thread signaller([&] {
                while (signals && !done) {
                    ::pthread_kill(reader, SIGUSR1);
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
                }
            });
            std::string got = answers(slow.fd());
            done = true;
            signaller.join();
            EXPECT_EQ(taken, got);
        }
    }
    ::sigaction(SIGUSR1, &before, nullptr);
}

// What a reader writes on standard error (or standard output) meanwhile.
class written_capture {
public:
    explicit written_capture(int fd = STDERR_FILENO) : captured_(fd)
    {
        std::FILE* file = std::tmpfile();
        fd_ = ::dup(::fileno(file));
        std::fclose(file);
        saved_ = ::dup(captured_);
        ::dup2(fd_, captured_);
    }
    ~written_capture()
    {
        ::dup2(saved_, captured_);
        ::close(saved_);
        ::close(fd_);
    }
    std::string text()
    {
        std::string all;
        char chunk[512];
        ::lseek(fd_, 0, SEEK_SET);
        for (ssize_t got; (got = ::read(fd_, chunk, sizeof chunk)) > 0;)
            all.append(chunk, static_cast<std::size_t>(got));
        return all;
    }

private:
    int captured_;
    int fd_;
    int saved_;
};

// The name the running program gave, for the messages of one test.
class named_program {
public:
    explicit named_program(const char* name) : before_(terminal::program_name) { terminal::program_name = name; }
    ~named_program() { terminal::program_name = before_; }
    named_program(const named_program&) = delete;
    named_program& operator=(const named_program&) = delete;

private:
    const char* before_;
};

// A read error is no end of the input: it is told, under the running
// program's name, naming the error, once, and the input stays ended.
TEST(line_source, a_read_error_ends_the_input_and_is_told)
{
    named_program reading("leitor");
    int directory = ::open("/", O_RDONLY);
    // Far above the descriptors the test opens meanwhile.
    int closed = ::dup2(STDIN_FILENO, 900);
    ::close(closed);
    struct unreadable {
        const char* what;
        int fd;
        int error;
    };
    for (const unreadable& input : {unreadable{"a directory", directory, EISDIR},
                                    unreadable{"a closed descriptor", closed, EBADF}}) {
        SCOPED_TRACE(input.what);
        written_capture err;
        terminal::line_source source(input.fd);
        terminal::number_reader numbers(source);
        int code = 0;
        char name[25] = "before";
        EXPECT_EQ(reply::ended, numbers.read(code));
        EXPECT_EQ(reply::ended, terminal::read_line(source, name, sizeof name));
        EXPECT_TRUE(source.failed());
        EXPECT_STREQ("before", name);
        EXPECT_EQ(std::string("leitor: nao foi possivel ler a entrada: ") + std::strerror(input.error) +
                      "; a entrada termina aqui.\n",
                  err.text());
    }
    ::close(directory);

    testing_support::piped_input ended("");
    terminal::line_source source(ended.fd());
    int code = 0;
    EXPECT_EQ(reply::ended, terminal::number_reader(source).read(code));
    EXPECT_FALSE(source.failed()) << "the end of a pipe is no error";
}

// A refusal in a script names the limit its reader was given, the field's
// for a name, under the running program's name.
TEST(read_line, names_the_limit_of_its_field_when_it_refuses)
{
    named_program reading("leitor");
    for (std::size_t capacity : {9u, 25u}) {
        written_capture err;
        testing_support::piped_input pipe(std::string(capacity, 'x') + "\n");
        terminal::line_source source(pipe.fd());
        std::vector<char> field(capacity);
        EXPECT_EQ(reply::refused, terminal::read_line(source, field.data(), capacity));
        EXPECT_EQ("leitor: linha 1: nome com mais de " + std::to_string(capacity - 1) +
                      " bytes (uma letra acentuada ocupa dois); a entrada termina aqui.\n",
                  err.text());
    }
}

// An input tied to an output puts out what was gathered there before it
// reads, so that a prompt written into a file or a pipe is there before
// the program waits for its answer; an input tied to none leaves it be.
TEST(line_source, puts_out_its_tied_output_before_reading)
{
    const std::string prompt = "\nSalario:\t";
    for (bool tied : {true, false}) {
        SCOPED_TRACE(tied ? "tied" : "not tied");
        std::string before, after;
        int first;
        {
            // Not a terminal: the output gathers until it is flushed.
            written_capture out(STDOUT_FILENO);
            terminal::output prompts;
            testing_support::piped_input answer("7\n");
            terminal::line_source source =
                tied ? terminal::line_source(answer.fd(), prompts) : terminal::line_source(answer.fd());
            prompts << prompt.c_str();
            before = out.text();
            first = source.peek(terminal::line_source::reader::numbers);
            after = out.text();
            prompts.flush();
        }
        EXPECT_EQ("", before);
        EXPECT_EQ('7', first);
        EXPECT_EQ(tied ? prompt : "", after);
    }
}

// A byte order mark at the very start is skipped, also when it comes in
// pieces; anything else is the first answer's, and a mark further on is a
// name's bytes like any others.
TEST(line_source, skips_a_byte_order_mark_at_the_start_only)
{
    struct start {
        std::vector<std::string> pieces;
        int code;
        const char* name;
    };
    const std::string mark = "\xef\xbb\xbf";
    for (const start& c : {start{{mark + "7\nJoao\n"}, 7, "Joao"},
                           start{{"\xef", "\xbb", "\xbf", "7\nJoao\n"}, 7, "Joao"},
                           start{{mark, "7\n", mark + "Joao\n"}, 7, "\xef\xbb\xbfJoao"},
                           start{{"7\n\xef\xbbJoao\n"}, 7, "\xef\xbbJoao"}}) {
        SCOPED_TRACE(c.name);
        written_input in(c.pieces, {.drained = true});
        terminal::line_source source(in.fd());
        terminal::number_reader numbers(source);
        int code = 0;
        char name[25] = "";
        EXPECT_EQ(reply::accepted, numbers.read(code));
        EXPECT_EQ(c.code, code);
        EXPECT_EQ(reply::accepted, terminal::read_line(source, name, sizeof name));
        EXPECT_STREQ(c.name, name);
    }
    // A first name line that only begins like one keeps its bytes.
    for (const std::string& text : {std::string("\xef\xbb" "x\n"), std::string("\xef\n")}) {
        testing_support::piped_input pipe(text);
        terminal::line_source source(pipe.fd());
        char name[25] = "";
        EXPECT_EQ(reply::accepted, terminal::read_line(source, name, sizeof name));
        EXPECT_EQ(text.substr(0, text.size() - 1), name);
    }
}

using testing_support::huge_input;
using testing_support::small_memory;

// The rest of a code's line is kept for the numbers while the name takes the
// next line: white space in it costs nothing however long, and more than the
// numbers of any script is refused as it is read, without being kept.
TEST(line_source, keeps_a_bounded_part_of_the_rest_of_a_line)
{
    {
        testing_support::allocation_peak peak;
        written_input in = huge_input("1", ' ', " 2000\nAna\n");
        terminal::line_source source(in.fd());
        terminal::number_reader numbers(source);
        int code = 0;
        char name[25] = "";
        double salary = 0;
        EXPECT_EQ(reply::accepted, numbers.read(code));
        EXPECT_EQ(reply::accepted, terminal::read_line(source, name, sizeof name));
        EXPECT_STREQ("Ana", name);
        EXPECT_EQ(reply::accepted, numbers.read(salary));
        EXPECT_EQ(2000, salary);
        EXPECT_LT(peak.bytes(), small_memory);
    }
    {
        written_capture err;
        testing_support::allocation_peak peak;
        written_input in = huge_input("1 ", 'x', "\nAna\n");
        terminal::line_source source(in.fd());
        terminal::number_reader numbers(source);
        int code = 0;
        char name[25] = "";
        EXPECT_EQ(reply::accepted, numbers.read(code));
        EXPECT_EQ(reply::refused, terminal::read_line(source, name, sizeof name));
        EXPECT_LT(peak.bytes(), small_memory);
        EXPECT_NE(std::string::npos, err.text().find("linha 1: mais de 65536 bytes depois do numero")) << err.text();
    }
    // The limit counts what is kept: a line end of CR LF costs nothing more
    // than LF, and one byte more than the limit is refused.
    std::string full;
    while (full.size() < terminal::line_source::set_aside_capacity)
        full += " 1";
    for (const auto& [rest, taken] : {std::pair{full + "\r\n", true}, std::pair{full + "1\r\n", false}}) {
        written_capture err;
        testing_support::piped_input pipe("1" + rest + "Ana\n");
        terminal::line_source source(pipe.fd());
        int code = 0;
        char name[25] = "";
        EXPECT_EQ(reply::accepted, terminal::number_reader(source).read(code));
        EXPECT_EQ(taken ? reply::accepted : reply::refused, terminal::read_line(source, name, sizeof name))
            << rest.size() << " bytes after the code";
    }
    // Up to the limit the rest is kept whole.
    std::string words;
    while (words.size() < terminal::line_source::set_aside_capacity - 8)
        words += " 1";
    testing_support::piped_input pipe("1" + words + "\nAna\n");
    terminal::line_source source(pipe.fd());
    terminal::number_reader numbers(source);
    int number = 0;
    char name[25] = "";
    EXPECT_EQ(reply::accepted, numbers.read(number));
    EXPECT_EQ(reply::accepted, terminal::read_line(source, name, sizeof name));
    std::size_t ones = 0;
    while (numbers.read(number) == reply::accepted && number == 1)
        ones++;
    EXPECT_EQ(words.size() / 2, ones);
}

// A zero byte would end the name there, and what follows would be lost.
TEST(line_source, a_name_with_a_zero_byte_is_refused)
{
    written_capture err;
    testing_support::piped_input pipe(testing_support::bytes("Jo\0ao\n"));
    terminal::line_source source(pipe.fd());
    char name[25] = "";
    EXPECT_EQ(reply::refused, terminal::read_line(source, name, sizeof name));
    EXPECT_NE(std::string::npos, err.text().find("linha 1: nome com um byte zero")) << err.text();
}

}  // namespace
