/*
 * Checks how read_line shares one source with the number reader, as a session that mixes codes,
 * names and amounts needs. Most cases feed text through a pipe and check what each reader takes
 * and what it leaves for the other. The rest cover the field's limit, the end of the input, and
 * keys typed ahead, which are served before the pipe's own text.
 */
#include "terminal/input/line_reader.h"

#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/piped_input.h"
#include "terminal/input/line_source.h"
#include "terminal/input/number_reader.h"
#include "terminal/keys/typed_ahead/typed_ahead.h"

using terminal::reply;

namespace {

struct readers {
    explicit readers(const std::string& text) : pipe(text), source(pipe.fd()), numbers(source) {}
    // The parameter is a reference to the array, so sizeof gives 25; a pointer would give its own
    // size.
    reply line(char (&field)[25]) { return terminal::read_line(source, field, sizeof field); }

    // Members are built in this order, and it matters: source needs the pipe's descriptor, and
    // numbers needs source.
    testing_support::piped_input pipe;
    terminal::line_source source;
    terminal::number_reader numbers;
};

TEST(read_line, takes_the_line_after_a_number_and_leaves_the_rest_of_its_line)
{
    readers in("5 Joao\nMaria da Silva\n");
    char nome[25];
    int code = 0;
    ASSERT_EQ(reply::accepted, in.numbers.read(code));
    ASSERT_EQ(reply::accepted, in.line(nome));
    EXPECT_STREQ("Maria da Silva", nome);
    // Starts at 1 so that a refused read which stored a zero would show.
    double salary = 1;
    EXPECT_EQ(reply::refused, in.numbers.read(salary));  // Joao stands in the way
    EXPECT_EQ(1, salary);
}

// After the 7 only a line end is left on the first line. Taken as the name, it would store an
// empty one and leave Joao in the way of the salary.
TEST(read_line, never_takes_the_line_end_after_a_number_as_an_empty_name)
{
    readers in("7\nJoao\n1000\n");
    char nome[25];
    int code = 0;
    double salary = 0;
    ASSERT_EQ(reply::accepted, in.numbers.read(code));
    ASSERT_EQ(reply::accepted, in.line(nome));
    EXPECT_STREQ("Joao", nome);
    ASSERT_EQ(reply::accepted, in.numbers.read(salary));
    EXPECT_EQ(1000, salary);
}

// The 2 left behind the 1 outlasts both line reads, and still comes before the 3 of the last line.
TEST(read_line, keeps_the_rest_through_several_lines)
{
    readers in("1 2\nA\nB\n3\n");
    char nome[25];
    int number = 0;
    ASSERT_EQ(reply::accepted, in.numbers.read(number));
    ASSERT_EQ(reply::accepted, in.line(nome));
    EXPECT_STREQ("A", nome);
    ASSERT_EQ(reply::accepted, in.line(nome));
    EXPECT_STREQ("B", nome);
    ASSERT_EQ(reply::accepted, in.numbers.read(number));
    EXPECT_EQ(2, number);
    ASSERT_EQ(reply::accepted, in.numbers.read(number));
    EXPECT_EQ(3, number);
}

struct line_case {
    const char* input;
    reply expected;
    const char* stored;  // the field afterwards
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in line_case's namespace.
void PrintTo(const line_case& c, std::ostream* os)
{
    *os << '"' << c.input << '"';
}

class line_cases : public ::testing::TestWithParam<line_case> {};

TEST_P(line_cases, store_the_line_or_leave_the_field)
{
    readers in(GetParam().input);
    char nome[25] = "before";
    EXPECT_EQ(GetParam().expected, in.line(nome));
    // A refusal promises nothing about the field, so stored is ignored in such a case.
    if (GetParam().expected != reply::refused) {
        EXPECT_STREQ(GetParam().stored, nome);
    }
}

// 24 letters and the closing zero fill the 25 bytes exactly; a 25th letter is refused. A lone line
// end is an accepted empty line, while no input at all is the end and leaves "before" in place.
INSTANTIATE_TEST_SUITE_P(
    read_line, line_cases,
    ::testing::Values(line_case{"  spaces kept  \n", reply::accepted, "  spaces kept  "},
                      line_case{"\n", reply::accepted, ""},
                      line_case{"last line without end", reply::accepted, "last line without end"},
                      line_case{"ABCDEFGHIJKLMNOPQRSTUVWX\n", reply::accepted, "ABCDEFGHIJKLMNOPQRSTUVWX"},
                      line_case{"ABCDEFGHIJKLMNOPQRSTUVWXY\n", reply::refused, ""},
                      line_case{"", reply::ended, "before"}));

TEST(read_line, writes_nothing_past_the_field_for_a_very_long_line)
{
    readers in(std::string(50000, 'x') + "\n");
    // Arrays of char need no padding between them, so the first byte written past nome would land
    // in guard.
    struct {
        char nome[25];
        char guard[8];
    } record;
    std::memset(record.guard, 'G', sizeof record.guard);
    EXPECT_EQ(reply::refused, terminal::read_line(in.source, record.nome, sizeof record.nome));
    EXPECT_EQ(0, std::memcmp(record.guard, "GGGGGGGG", 8));
}

}  // namespace

namespace {

// Reads typed ahead, as the key wait leaves them: taken one at a time.
class reads_typed_ahead final : public terminal::typed_ahead {
public:
    explicit reads_typed_ahead(std::vector<std::string> reads) : reads_(reads.begin(), reads.end()) {}
    bool next(std::string& read) override
    {
        if (reads_.empty())
            return false;
        read = std::move(reads_.front());
        reads_.pop_front();
        return true;
    }
    void discard() override { reads_.clear(); }

private:
    // A deque, because reads leave from the front, thousands of them in the test below.
    std::deque<std::string> reads_;
};

// Keys typed ahead, beyond what the source holds at a time, come out whole
// and in order, before the input's own lines.
TEST(read_line, takes_every_key_typed_ahead_however_many)
{
    readers in("last\n");
    std::vector<std::string> typed;
    std::size_t size = 0;
    for (int k = 0; k < 10000; k++) {
        typed.push_back("name " + std::to_string(k) + "\n");
        size += typed.back().size();
    }
    // The names come to 98890 bytes: 10000 times six for "name " and the line end, and 38890
    // digits. The check fails if a smaller count would no longer pass the limit.
    ASSERT_GT(size, 65536u);
    // And one read longer than the source's buffer.
    typed.push_back(std::string(70000, ' ') + "42\n");
    reads_typed_ahead ahead(typed);
    in.source.take_first(ahead);
    char nome[25];
    for (int k = 0; k < 10000; k++) {
        ASSERT_EQ(reply::accepted, in.line(nome)) << k;
        ASSERT_STREQ(("name " + std::to_string(k)).c_str(), nome);
    }
    int number = 0;
    // The number stands behind 70000 spaces, so 42 comes out only if the long read was carried
    // through to its end.
    ASSERT_EQ(reply::accepted, in.numbers.read(number));
    EXPECT_EQ(42, number);
    ASSERT_EQ(reply::accepted, in.line(nome));
    EXPECT_STREQ("last", nome);
    EXPECT_EQ(reply::ended, in.line(nome));
}

}  // namespace
