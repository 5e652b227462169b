// Keys typed in one burst with the continue key, at a pseudo-terminal: what
// the key wait leaves to the readers must give the records, the end, and
// the screen from the prompt the key opens on, that the same keys typed at
// that prompt give, whatever the terminal's line mode makes of them (its
// editing characters, end of file, signals) and when an answer among them
// is refused, at a plain terminal and at one that reports every key as
// kitty does while the wait's reports are on; each shown at the prompt
// that reads it, and a key among them deciding the next wait. A line the
// burst begins and does not end stays editable by the keys typed after it.
#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "support/kitty_reports.h"
#include "support/polling.h"
#include "support/pay_statement.h"
#include "support/programs.h"
#include "support/prompts.h"
#include "support/pty_session.h"
#include "support/text.h"

using testing_support::occurrences;
using testing_support::payroll_program;
using testing_support::pty_session;

namespace {

const std::string& code_prompt = testing_support::prompts::code;
namespace labels = testing_support::statement_labels;
const std::string employee_answers = "2000 0 0 0 0 0\r";

struct burst_case {
    const char* name;
    std::string keys;     // typed after the continue key
    std::string refused;  // when one answer is refused: what is typed once it is asked again
    bool utf8;            // the line mode takes UTF-8 characters whole
    const char* shown;    // the name the statement shows; none when there is no statement
    int status = 0;       // 128 + a signal: the program ends by it, with no key wait after
    // Typed in kitty's reports as the keys before them, once the burst has
    // been read: keys going on with a line the burst began.
    std::string then = "";
};

void PrintTo(const burst_case& c, std::ostream* os)
{
    *os << c.name;
}

struct outcome {
    std::string dialogue;    // what the screen shows from the prompt the continue key opens to the statements
    std::string statements;  // what it shows from the first statement on
    int status;
};

// How the keys come: typed at the prompt the continue key opens, or in one
// burst with the continue key, at a terminal whose keys are the same bytes
// at a wait as at a prompt, or at one whose wait reports them as kitty does.
enum class typing { at_the_prompt, across_the_wait, across_the_wait_in_reports };

// Ends a first entry at once; at the key wait, types the continue key and
// the keys in one burst, or the key alone and the keys at the prompt it
// opens; then ends at the next key wait.
outcome typed(const burst_case& c, typing how)
{
    testing_support::job_options job;
    job.utf8 = c.utf8;
    bool reports = how == typing::across_the_wait_in_reports;
    pty_session tty(payroll_program(), reports ? testing_support::kitty_0_26_5 : testing_support::plain_terminal, job);
    outcome got{"", "", -1};
    if (!tty.wait_for(code_prompt))
        return got;
    tty.type("-1\r");
    if (!tty.wait_for_key_mode(true))
        return got;
    if (reports && !tty.wait_for("\x1b[>13u"))
        return got;
    std::size_t after_the_wait = tty.screen().size();
    if (how == typing::at_the_prompt) {
        tty.type("1");
        if (!tty.wait_for(code_prompt) || !tty.wait_reading_input())
            return got;
        tty.type(c.keys + c.then);
    } else {
        tty.type(reports ? testing_support::kitty_reports_of("1" + c.keys) : "1" + c.keys);
        if (!c.then.empty()) {
            // Once the program has taken the burst and waits for the rest
            // of the line it began.
            if (!tty.wait_for(testing_support::prompts::code) || !tty.wait_reading_input())
                return got;
            tty.type(c.then);
        }
    }
    if (!c.refused.empty()) {
        if (!tty.wait_for("Valor invalido") || !tty.wait_reading_input())
            return got;
        tty.type(c.refused);
    }
    if (c.status < 128) {
        if ((c.shown && !tty.wait_for(labels::net)) || !tty.wait_for_key_mode(true))
            return got;
        if (reports && !tty.wait_for("\x1b[>13u"))
            return got;
        tty.type("\r");
    }
    got.status = tty.wait_exit();
    std::string screen = tty.screen().substr(after_the_wait);
    std::size_t prompt = screen.find(testing_support::on_a_terminal(code_prompt));
    std::size_t first = screen.find(labels::name);
    if (prompt != std::string::npos)
        got.dialogue = testing_support::without_sequences(screen.substr(prompt, first - prompt));
    got.statements = first == std::string::npos ? "" : testing_support::without_sequences(screen.substr(first));
    return got;
}

class burst : public ::testing::TestWithParam<burst_case> {};

// The statements and the way the program ends are those of the keys typed
// at the prompt; in kitty's reports the keys show what the same keys show
// at a plain terminal, each line after the prompt that reads it (typed at
// the prompt, the line mode showed them there, all at once).
TEST_P(burst, across_the_key_wait_gives_what_typing_it_at_the_prompt_gives)
{
    const burst_case& c = GetParam();
    outcome at_the_prompt = typed(c, typing::at_the_prompt);
    EXPECT_EQ(c.status, at_the_prompt.status);
    if (c.shown) {
        EXPECT_EQ(0u, at_the_prompt.statements.find(labels::name + c.shown + "\r\n"))
            << testing::PrintToString(at_the_prompt.statements);
    }
    outcome plain = typed(c, typing::across_the_wait);
    outcome reported = typed(c, typing::across_the_wait_in_reports);
    for (const outcome* across : {&plain, &reported}) {
        SCOPED_TRACE(across == &plain ? "plain terminal" : "kitty's reports");
        EXPECT_EQ(at_the_prompt.status, across->status);
        EXPECT_EQ(at_the_prompt.statements, across->statements) << testing::PrintToString(across->statements);
    }
    EXPECT_EQ(plain.dialogue, reported.dialogue);
}

const std::string salary_1600 = labels::salary + "1600\r\n";

INSTANTIATE_TEST_SUITE_P(
    keys, burst,
    ::testing::Values(
        burst_case{"erase_a_byte", "7\rJo\xc3\xa3\x7fo\r" + employee_answers + "-1\r", "", false, "Jo\xc3o"},
        burst_case{"erase_a_utf8_character", "7\rJo\xc3\xa3\x7fo\r" + employee_answers + "-1\r", "", true, "Joo"},
        burst_case{"word_erase", "7\rAnx Bob\x17" "An\r" + employee_answers + "-1\r", "", false, "Anx An"},
        burst_case{"word_erase_to_a_space", "7\rAna xx\x17" "Bia\r" + employee_answers + "-1\r", "", false, "Ana Bia"},
        burst_case{"kill", "7\rMxx\x15" "Maria\r" + employee_answers + "-1\r", "", false, "Maria"},
        burst_case{"end_of_file_inside_a_line", "7\rAn\x04" "a\r" + employee_answers + "-1\r", "", false, "Ana"},
        burst_case{"end_of_file_at_the_start_of_a_line", "7\rAna\r" + employee_answers + "\x04", "", false, "Ana"},
        burst_case{"end_of_file_at_the_name", "7\r\x04", "", false, nullptr, 1},
        burst_case{"literal_next", "7\rAna\x16\x15\r" + employee_answers + "-1\r", "", false, "Ana^U"},
        burst_case{"literal_next_of_a_control", "7\rAb\x16\x01" "c\r" + employee_answers + "-1\r", "", false,
                   "Ab^Ac"},
        burst_case{"tab_and_its_erase", "8\rAb\t\x7f" "c\r" + employee_answers + "-1\r", "", false, "Abc"},
        burst_case{"a_refused_answer_takes_the_rest_with_it", "17\rAna\rabc\r9\r", employee_answers + "-1\r", false,
                   "Ana"},
        burst_case{"interrupt", "7\rAn\x03", "", false, nullptr, 128 + SIGINT},
        burst_case{"interrupt_at_the_code", "\x03", "", false, nullptr, 128 + SIGINT},
        // A line the burst begins, and the keys typed after it put right.
        burst_case{"a_line_begun_is_put_right_after", "7\rAna\r1500", "", false, "Ana", 0,
                   "\x7f\x7f\x7f" "600 0 0 0 0 0\r-1\r"},
        burst_case{"a_name_begun_is_put_right_after", "7\rAnx", "", true, "Ana", 0,
                   "\x7f" "a\r" + employee_answers + "-1\r"}),
    [](const auto& info) { return std::string(info.param.name); });

// One employee entered at once, and the key wait after its statement.
void enter_one_employee(pty_session& tty)
{
    ASSERT_TRUE(tty.wait_for(code_prompt));
    tty.type("7\rAna\r" + employee_answers + "-1\r");
    ASSERT_TRUE(tty.wait_for(labels::net + "1580\r\n"));
    ASSERT_TRUE(tty.wait_for_key_mode(true));
}

const std::string net_line = labels::net + "1580\r\n";

// The keys of two cycles and the end in one burst: the wait after the
// second entry takes its key from those already typed, as when they are
// typed one at a time.
TEST(typed_ahead, a_burst_past_the_next_entry_decides_the_wait_after_it_too)
{
    pty_session tty(payroll_program());
    ASSERT_NO_FATAL_FAILURE(enter_one_employee(tty));
    tty.type("1-1\r1-1\r\r");
    EXPECT_EQ(0, tty.wait_exit()) << testing::PrintToString(tty.screen());
    EXPECT_EQ(3u, occurrences(tty.screen(), net_line));
    EXPECT_EQ(3u, occurrences(tty.screen(), testing_support::on_a_terminal(testing_support::prompts::first_code)));
    EXPECT_TRUE(testing_support::same_mode(tty.initial_mode(), tty.mode()));
}

// a continues; the - typed with it is shown at the code prompt that reads
// it, before the 1 typed there: the operator sees the -1 the program gets.
TEST(typed_ahead, keys_typed_with_the_deciding_key_are_shown_at_the_prompt_that_reads_them)
{
    pty_session tty(payroll_program());
    ASSERT_NO_FATAL_FAILURE(enter_one_employee(tty));
    tty.type("a-");
    ASSERT_TRUE(tty.wait_for(code_prompt));
    ASSERT_TRUE(tty.wait_reading_input());
    tty.type("1\r");
    ASSERT_TRUE(tty.wait_for(net_line));
    ASSERT_TRUE(tty.wait_for_key_mode(true));
    tty.type("\r");
    EXPECT_EQ(0, tty.wait_exit());
    EXPECT_EQ(1u, occurrences(tty.screen(), code_prompt + "-1\r\n")) << testing::PrintToString(tty.screen());
    EXPECT_EQ(2u, occurrences(tty.screen(), net_line));
}

// 15 typed at once behind the ending code, as the statements come: the 1
// continues, and the 5, which the line mode showed among the statements,
// is shown again at the code prompt that reads it, where a Backspace typed
// after it takes it back.
TEST(typed_ahead, a_key_typed_before_the_wait_is_shown_and_edited_at_its_prompt)
{
    pty_session tty(payroll_program());
    ASSERT_TRUE(tty.wait_for(code_prompt));
    tty.type("-1\r15");
    ASSERT_TRUE(tty.wait_for(code_prompt + "5"));
    ASSERT_TRUE(tty.wait_reading_input());
    tty.type("\x7f-1\r");
    ASSERT_TRUE(testing_support::poll_until([&] { return tty.waits_for_a_key(); }, 5000, 2));
    tty.type("\r");
    EXPECT_EQ(0, tty.wait_exit());
    EXPECT_EQ(1u, occurrences(tty.screen(), testing_support::on_a_terminal(code_prompt) + "5\b \b-1\r\n"))
        << testing::PrintToString(tty.screen());
    EXPECT_TRUE(testing_support::same_mode(tty.initial_mode(), tty.mode()));
}

// A line typed in the instant the wait gives the terminal back to its line
// mode is shown once, by the line mode, and read once: with every ioctl
// 300 ms late, the line comes whole between the switch and the look at
// what came with it.
TEST(typed_ahead, a_line_typed_as_the_wait_gives_the_terminal_back_is_shown_once)
{
    pty_session tty(testing_support::with_calls_late("ioctl", 300, payroll_program()), testing_support::plain_terminal,
                    {});
    ASSERT_TRUE(tty.wait_for(code_prompt, 20000));
    tty.type("-1\r");
    ASSERT_TRUE(tty.wait_for_key_mode(true, 20000));
    std::size_t after_the_wait = tty.screen().size();
    tty.type("1");
    ASSERT_TRUE(tty.wait_for_key_mode(false, 20000));
    tty.type("7\r");
    ASSERT_TRUE(tty.wait_for(testing_support::prompts::name, 20000));
    tty.type("Ana\r2000 0 0 0 0 0\r-1\r");
    ASSERT_TRUE(tty.wait_for(net_line, 20000));
    ASSERT_TRUE(tty.wait_for_key_mode(true, 20000));
    tty.type("\r");
    EXPECT_EQ(0, tty.wait_exit(20000));
    EXPECT_EQ(1u, occurrences(tty.screen().substr(after_the_wait), "7\r\n")) << testing::PrintToString(tty.screen());
    EXPECT_EQ(1u, occurrences(tty.screen(), net_line));
}

// A name a burst begins, then a kill typed after it that empties it, and
// the rest typed right behind the kill: what comes as the terminal goes
// back to its line mode, the line begun being over, is the readers' first.
// With every write 300 ms late, the rest comes between the kill's echo and
// the switch back.
TEST(typed_ahead, keys_behind_a_correction_that_empties_a_line_begun_are_read)
{
    pty_session tty(testing_support::with_calls_late("write", 300, payroll_program()), testing_support::plain_terminal,
                    {});
    ASSERT_TRUE(tty.wait_for(code_prompt, 20000));
    tty.type("-1\r");
    ASSERT_TRUE(tty.wait_for_key_mode(true, 20000));
    tty.type("17\ryz");
    ASSERT_TRUE(tty.wait_for(testing_support::prompts::name + "yz", 20000));
    tty.type("\x15");
    ASSERT_TRUE(tty.wait_for("\b \b\b \b", 20000));
    tty.type("Ana\r" + employee_answers + "-1\r");
    ASSERT_TRUE(tty.wait_for(net_line, 20000)) << testing::PrintToString(tty.screen());
    ASSERT_TRUE(tty.wait_for_key_mode(true, 20000));
    tty.type("\r");
    EXPECT_EQ(0, tty.wait_exit(20000));
    EXPECT_EQ(1u, occurrences(tty.screen(), labels::name + "Ana\r\n")) << testing::PrintToString(tty.screen());
}

// At a terminal that reports keys as the kitty protocol does, a name typed
// fast behind the continue key and the code is what the same keys type in
// the terminal's plain mode: its letters beyond ASCII kept, Caps Lock
// making them capitals.
TEST(typed_ahead, names_reported_by_the_kitty_protocol_are_what_the_keys_type)
{
    using testing_support::csi_u;
    using testing_support::caps_lock;
    struct {
        const char* why;
        std::string name_keys;  // up to the name's Enter
        std::string name;
    } cases[] = {
        // J (Shift, then the key), o, a with a tilde, o.
        {"letters beyond ascii", "\x1b[57441u\x1b[106:74;2u\x1b[111u\x1b[227u\x1b[111u", "Jo\xc3\xa3o"},
        // Caps Lock, e with an acute accent, Caps Lock; v, a.
        {"caps lock beyond ascii",
         csi_u(caps_lock) + csi_u(233, ";65") + csi_u(caps_lock, ";65") + csi_u('v') + csi_u('a'), "\xc3\x89va"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        testing_support::job_options job;
        job.utf8 = true;
        pty_session tty(payroll_program(), testing_support::kitty_0_26_5, job);
        ASSERT_TRUE(tty.wait_for(code_prompt));
        tty.type("-1\r");
        ASSERT_TRUE(tty.wait_for_key_mode(true));
        ASSERT_TRUE(tty.wait_for("\x1b[>13u"));
        tty.type(csi_u('1') + csi_u('7') + csi_u(13) + c.name_keys + csi_u(13));
        ASSERT_TRUE(tty.wait_for(testing_support::prompts::salary)) << testing::PrintToString(tty.screen());
        ASSERT_TRUE(tty.wait_reading_input());
        tty.type(employee_answers + "-1\r");
        ASSERT_TRUE(tty.wait_for(net_line));
        ASSERT_TRUE(tty.wait_for_key_mode(true));
        ASSERT_TRUE(tty.wait_for("\x1b[>13u"));
        tty.type(csi_u(13));
        EXPECT_EQ(0, tty.wait_exit());
        EXPECT_EQ(1u, occurrences(tty.screen(), labels::name + c.name + "\r\n")) << testing::PrintToString(tty.screen());
        EXPECT_EQ(1u, occurrences(tty.screen(), testing_support::prompts::name + c.name + "\r\n"));
    }
}

}  // namespace
