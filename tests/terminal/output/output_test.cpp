/*
 * Checks the bytes terminal::cout sends to descriptor 1 by putting a temporary file under it,
 * writing one value and reading the file back.
 */
#include "terminal/output/output.h"

#include <cstdio>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// What terminal::cout writes, caught by putting a file in place of standard
// output for the duration of one write.
template <typename value>
std::string written(value v)
{
    std::FILE* file = std::tmpfile();
    int saved = ::dup(STDOUT_FILENO);
    ::dup2(::fileno(file), STDOUT_FILENO);
    terminal::cout << v;
    // The flush has to come before descriptor 1 is put back, or text still buffered would go to
    // the test's own output.
    terminal::cout.flush();
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    std::rewind(file);
    char text[256] = {};
    std::size_t got = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    return std::string(text, got);
}

TEST(output, writes_doubles_in_the_general_form_with_six_digits)
{
    // Six digits decide the form: 999999.5 rounds up to 1e+06, while 0.0001 stays plain and
    // 0.00001, one power lower, takes an exponent.
    const std::pair<double, const char*> cases[] = {
        {1500, "1500"},          {187.5, "187.5"},     {146.51, "146.51"},   {123456.7, "123457"},
        {1234567, "1.23457e+06"}, {0.00001, "1e-05"},  {0.0001, "0.0001"},   {0, "0"},
        {-421, "-421"},          {999999.5, "1e+06"},  {1e300, "1e+300"},    {-0.5, "-0.5"},
    };
    for (auto [value, text] : cases)
        EXPECT_EQ(text, written(value)) << value;
}

TEST(output, writes_integers_and_text_as_they_are)
{
    // Written as a subtraction because 2147483648 does not fit an int, and the template would
    // deduce a wider type.
    EXPECT_EQ("-2147483648", written(-2147483647 - 1));
    EXPECT_EQ("0", written(0));
    EXPECT_EQ("18", written(18));
    EXPECT_EQ("\nINSS:\t\t  ", written("\nINSS:\t\t  "));
}

}  // namespace
