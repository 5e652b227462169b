// The same keys give the same session however they come: random sessions,
// by seed, typed at a pseudo-terminal that answers as kitty does (so that
// during each key wait every key is reported in the kitty protocol), once
// a key at a time, each once the program waits for it, and once in bursts
// cut at random, each written once the program waits for its first key.
// Both give the statements the session's employees must give, the same
// status, and the terminal's mode as found; the keys of a burst that came
// during a key wait are shown after the prompt that reads them. Each seed is
// typed at a plain terminal too, whose keys are the same bytes at a wait as
// at a prompt.
//
// The sessions hold codes (octal and hexadecimal among them), names with
// spaces and accented letters, the six figures several to a line, typos a
// refusal catches and typos put right with the line mode's editing keys,
// continue keys and end keys (Escape and Ctrl+C among them). Where typing
// ahead must differ from typing at the prompt, the bursts leave the case
// out: a signal character, an end of file or an Escape is a burst of its
// own; a line put right with an editing key is typed in bursts of its own,
// at its prompt; a deciding key that the line mode would edit (Backspace)
// begins its burst, at its key wait; and a refused answer ends its burst.
//
// PAYROLL_TIMING_SEEDS (seeds apart by spaces) runs those seeds instead; a
// failing seed is named in the failure.
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "support/key_mode.h"
#include "support/pay_statement.h"
#include "support/polling.h"
#include "support/processes.h"
#include "support/programs.h"
#include "support/prompts.h"
#include "support/pty_session.h"
#include "support/text.h"
#include "support/worked_example.h"

namespace {

using testing_support::pty_session;
namespace prompts = testing_support::prompts;

// One key as the operator presses it: what the terminal sends for it in
// its line mode, and what kitty sends for it while the wait's key reports
// are on.
struct key {
    std::string plain;
    std::string report;
    bool at_a_key_wait = false;  // it decides a key wait; else it is typed at a prompt
    bool ends_a_read = false;    // Enter at a prompt, or a deciding key
    bool alone = false;          // a burst of its own
    bool begins_a_burst = false;
    bool ends_a_burst = false;
    int line = -1;  // the line it is typed in, at a prompt
    // The prompts the program has written, counting from the first, when it
    // reads the key: at a prompt, up to the one the key answers; at a key
    // wait, up to the last before it.
    std::size_t prompts = 0;
};

// A line typed at a prompt: the prompt's last line as written, and what the
// terminal shows of the line when a reader takes it from a key wait.
struct line {
    std::string prompt;
    std::string shown;
    bool edited = false;  // put right with an editing key: typed in bursts of its own
};

std::string csi_u(unsigned code, const std::string& rest = "")
{
    return "\x1b[" + std::to_string(code) + rest + "u";
}

constexpr unsigned left_shift = 57441, left_control = 57442;

// A character typed, as kitty reports it: the key of the US layout (or of
// the layout in use, for a letter beyond ASCII) and, with Shift, the
// shifted character beside it, after the Shift key's own press.
std::string reported(char32_t c)
{
    static const std::string shifted_pairs[][2] = {{"?", "/"}, {"@", "2"}, {"!", "1"}, {"_", "-"}, {":", ";"}};
    if (c >= 'A' && c <= 'Z')
        return csi_u(left_shift) + csi_u(c - 'A' + 'a', ":" + std::to_string(c) + ";2");
    for (const auto& pair : shifted_pairs)
        if (c == static_cast<unsigned char>(pair[0][0]))
            return csi_u(left_shift) + csi_u(static_cast<unsigned char>(pair[1][0]), ":" + std::to_string(c) + ";2");
    // Capitals of Latin-1, as the tests type them.
    if (c >= 0xc0 && c <= 0xde && c != 0xd7)
        return csi_u(left_shift) + csi_u(c + 0x20, ":" + std::to_string(c) + ";2");
    return csi_u(c);
}

std::string utf8(char32_t c)
{
    std::string text;
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else {
        text += static_cast<char>(0xc0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3f));
    }
    return text;
}

// The characters of a text in UTF-8 (of Latin-1 alone, as the tests' are).
std::vector<char32_t> characters(const std::string& text)
{
    std::vector<char32_t> got;
    for (std::size_t at = 0; at < text.size(); at++) {
        auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80)
            got.push_back(byte);
        else
            got.push_back(static_cast<char32_t>(((byte & 0x1f) << 6) | (static_cast<unsigned char>(text[++at]) & 0x3f)));
    }
    return got;
}

key character(char32_t c)
{
    return {utf8(c), reported(c)};
}

const key enter{"\r", csi_u(13)};
const key backspace{"\x7f", csi_u(127)};
const key escape{"\x1b", csi_u(27)};
const key space{" ", csi_u(32)};
key ctrl(char letter)
{
    return {std::string(1, static_cast<char>(letter - 'a' + 1)), csi_u(left_control) + csi_u(letter, ";5")};
}

const char* const names[] = {"Ana", "Joao", "Jo\xc3\xa3o da Silva", "Maria Jos\xc3\xa9", "Z\xc3\xa9",
                             "Lu\xc3\xads Ara\xc3\xbajo", "\xc3\x82ngela", "Ana Bia"};
const char* const positive_codes[] = {"7", "1", "42", "010", "0x1A"};
const char* const ending_codes[] = {"-1", "0", "-7"};
const char continue_keys[] = {'1', 'a', 'Z', '?', '@', '9'};

// A session the operator types, made from a seed, and what it must give:
// the keys, the prompts the program writes in order, and the statements.
class session {
public:
    explicit session(unsigned seed) : random_(seed)
    {
        int cycles = 1 + pick(3);
        int employees = 0;
        for (int cycle = 0; cycle < cycles; cycle++) {
            std::string code_prompt = prompts::code;
            for (int e = pick(3); e > 0 && employees < 4; e--, employees++) {
                if (pick(6) == 0)
                    refused(code_prompt, "x");
                answer(ask(code_prompt), positive_codes[pick(std::size(positive_codes))]);
                enter_employee();
                code_prompt = prompts::or_exit;
            }
            if (pick(8) == 0) {
                // Ctrl+D at the code prompt ends the entry as a code of 0 does.
                key end_of_file = ctrl('d');
                end_of_file.alone = true;
                end_of_file.prompts = ask(code_prompt);
                keys_.push_back(end_of_file);
            } else {
                answer(ask(code_prompt), ending_codes[pick(std::size(ending_codes))]);
            }
            for (const testing_support::shown_amounts& employee : entered_)
                statements_ += testing_support::statement(employee);
            decide(cycle + 1 < cycles);
        }
    }

    const std::vector<key>& keys() const { return keys_; }
    const std::vector<line>& lines() const { return lines_; }
    const std::string& statements() const { return statements_; }

    // Where the bursts begin, cut at random where they may be: most a few
    // keys long, some long enough to reach through a wait or two.
    std::vector<std::size_t> bursts()
    {
        std::vector<std::size_t> starts;
        int in_burst = 0, length = 0;
        for (std::size_t k = 0; k < keys_.size(); k++) {
            const key& now = keys_[k];
            bool cut = k == 0 || now.alone || now.begins_a_burst || in_burst >= length;
            if (k > 0) {
                const key& before = keys_[k - 1];
                bool edited_line_bounds = now.line != before.line &&
                                          ((now.line >= 0 && lines_[now.line].edited) ||
                                           (before.line >= 0 && lines_[before.line].edited));
                cut = cut || before.alone || before.ends_a_burst || edited_line_bounds;
            }
            if (cut) {
                starts.push_back(k);
                in_burst = 0;
                length = 1 + pick(pick(3) == 0 ? 48 : 8);
            }
            in_burst++;
        }
        return starts;
    }

private:
    int pick(int choices) { return static_cast<int>(random_() % static_cast<unsigned>(choices)); }

    // The program writes `prompt`: how many it has written with it.
    std::size_t ask(const std::string& prompt)
    {
        last_prompt_ = prompt;
        return ++prompts_;
    }

    // Keys typed at the prompt last written, the `prompts`-th, ended by
    // Enter.
    void type_line(std::size_t prompts, const std::vector<key>& typed, const std::string& shown, bool edited)
    {
        int number = static_cast<int>(lines_.size());
        lines_.push_back({last_prompt_, shown + "\r\n", edited});
        std::vector<key> all = typed;
        all.push_back(enter);
        all.back().ends_a_read = true;
        for (key& k : all) {
            k.line = number;
            k.prompts = prompts;
            keys_.push_back(k);
        }
    }

    void answer(std::size_t prompts, const std::string& text)
    {
        std::vector<key> typed;
        for (char32_t c : characters(text))
            typed.push_back(character(c));
        type_line(prompts, typed, text, false);
    }

    // A line refused at `prompt`, which is then asked again.
    void refused(const std::string& prompt, const std::string& text)
    {
        answer(ask(prompt), text);
        keys_.back().ends_a_burst = true;
    }

    // The name, now and then put right: a letter taken back, a word, or the
    // whole line.
    void answer_name(const std::string& name)
    {
        std::size_t prompts = ask(prompts::name);
        std::vector<key> typed;
        for (char32_t c : characters(name))
            typed.push_back(character(c));
        switch (pick(5)) {
        case 0: {
            auto at = typed.begin() + pick(static_cast<int>(typed.size()) + 1);
            typed.insert(typed.insert(at, character('x')) + 1, backspace);
            break;
        }
        case 1:
            typed.insert(typed.end(), {character(' '), character('Q'), character('x'), ctrl('w'), backspace});
            break;
        case 2:
            typed.insert(typed.begin(), {character('y'), character('z'), ctrl('u')});
            break;
        default: answer(prompts, name); return;
        }
        type_line(prompts, typed, "", true);
    }

    // One employee after its code: the name, maybe refused first for its
    // length, and the six figures on one to four lines, a line maybe
    // refused before one of them. The prompts a line's later numbers
    // answer are written without a wait.
    void enter_employee()
    {
        std::string name = names[pick(std::size(names))];
        if (pick(8) == 0)
            refused(prompts::name, name + " Nome Longo Demais Aqui");
        answer_name(name);
        bool worked = pick(2) == 0;
        namespace example = testing_support::worked_example;
        std::vector<std::string> figures = worked ? std::vector<std::string>{example::salary, example::daytime_hours,
                                                                              example::night_hours, example::dependents,
                                                                              example::absences, example::vouchers}
                                                  : std::vector<std::string>{"2000", "0", "0", "0", "0", "0"};
        for (std::size_t first = 0; first < figures.size();) {
            std::size_t count = 1 + pick(static_cast<int>(figures.size() - first));
            if (pick(3) > 0 && count < 3 && first + count < figures.size())
                count = std::min(figures.size() - first, count + 2);
            if (pick(8) == 0)
                refused(prompts::numbers[first], "abc");
            std::string text;
            for (std::size_t k = first; k < first + count; k++)
                text += (k > first ? " " : "") + figures[k];
            answer(ask(prompts::numbers[first]), text);
            for (std::size_t k = first + 1; k < first + count; k++)
                ask(prompts::numbers[k]);
            first += count;
        }
        testing_support::shown_amounts shown = worked ? example::shown : testing_support::earning_2000("");
        shown.nome = name;
        entered_.push_back(shown);
    }

    // The key at the key wait after the last prompt: one that continues,
    // or the end.
    void decide(bool continues)
    {
        key k;
        if (continues) {
            k = character(static_cast<unsigned char>(continue_keys[pick(std::size(continue_keys))]));
        } else {
            switch (pick(6)) {
            case 0: k = space; break;
            case 1: k = character('-'); break;
            case 2: k = escape; k.alone = true; break;
            case 3: k = ctrl('c'); k.alone = true; break;
            case 4: k = backspace; k.begins_a_burst = true; break;
            default: k = enter; break;
            }
        }
        k.at_a_key_wait = true;
        k.ends_a_read = true;
        k.prompts = prompts_;
        keys_.push_back(k);
    }

    std::mt19937 random_;
    std::vector<key> keys_;
    std::vector<line> lines_;
    std::size_t prompts_ = 0;
    std::string last_prompt_;
    std::vector<testing_support::shown_amounts> entered_;
    std::string statements_;
};

// How many prompts the screen shows.
std::size_t prompts_shown(const std::string& screen)
{
    std::size_t shown = testing_support::occurrences(screen, prompts::code) +
                        testing_support::occurrences(screen, prompts::or_exit) +
                        testing_support::occurrences(screen, prompts::name);
    for (const std::string& number : prompts::numbers)
        shown += testing_support::occurrences(screen, number);
    return shown;
}

// A burst written at a key wait: where the screen stood then, and the
// lines it holds beyond the deciding key, each to be shown after its
// prompt, in order.
struct shown_after_prompts {
    std::size_t from;
    std::vector<std::string> texts;
};

struct typed_session {
    std::string failure;  // empty when the session went through
    std::string screen;
    int status = -1;
    bool mode_as_found = false;
    std::vector<shown_after_prompts> key_wait_bursts;
};

// Waits until the program waits for `first`: it has written the prompts up
// to the one the key answers (or the last before its key wait), and is
// blocked reading standard input, or in the key mode reading the terminal.
// Seen in that order, the wait is the key's own: once a prompt is out, no
// earlier read is still to come.
bool wait_for_the_wait(pty_session& tty, const key& first)
{
    return testing_support::poll_until(
        [&] {
            if (prompts_shown(tty.screen()) < first.prompts)
                return false;
            long reads = testing_support::reads_made(tty.job());
            std::optional<int> awaited = testing_support::awaited_input(tty.job());
            if (!awaited || reads != testing_support::reads_made(tty.job()))
                return false;
            return first.at_a_key_wait ? *awaited != 0 && testing_support::is_key_mode(tty.mode()) : *awaited == 0;
        },
        20000, 1);
}

// The terminal the session is typed at: one that answers as kitty does,
// and reports every key in its protocol during a key wait, or a plain one,
// whose keys are the same bytes at a wait as at a prompt.
struct terminal_kind {
    const char* name;
    const testing_support::fake_terminal* answers;
    bool reports_keys;
};
const terminal_kind kitty{"kitty", &testing_support::kitty_0_26_5, true};
const terminal_kind plain{"plain", &testing_support::plain_terminal, false};

// Types the session's keys in the bursts that begin at `starts` (one a
// key: typed a key at a time).
typed_session type(const session& s, const std::vector<std::size_t>& starts, const terminal_kind& at)
{
    testing_support::job_options job;
    job.utf8 = true;
    pty_session tty(testing_support::payroll_program(), *at.answers, job);
    typed_session got;
    const std::vector<key>& keys = s.keys();
    for (std::size_t b = 0; b < starts.size(); b++) {
        std::size_t begin = starts[b], end = b + 1 < starts.size() ? starts[b + 1] : keys.size();
        bool at_a_key_wait = keys[begin].at_a_key_wait;
        if (!wait_for_the_wait(tty, keys[begin])) {
            got.failure = "no wait for key " + std::to_string(begin) + (at_a_key_wait ? " at a key wait" : " at a prompt");
            got.screen = tty.screen();
            return got;
        }
        std::string bytes;
        shown_after_prompts shown{tty.screen().size(), {}};
        std::string line_shown;
        for (std::size_t k = begin; k < end; k++) {
            bytes += at_a_key_wait && at.reports_keys ? keys[k].report : keys[k].plain;
            // What the readers take from the wait, line by line: shown
            // when taken, after its prompt; the deciding keys not at all.
            if (!at_a_key_wait || k == begin || keys[k].at_a_key_wait)
                continue;
            const line& l = s.lines()[keys[k].line];
            line_shown += keys[k].ends_a_read ? "\r\n" : keys[k].plain;
            if (keys[k].ends_a_read || k + 1 == end) {
                shown.texts.push_back(testing_support::on_a_terminal(l.prompt) + line_shown);
                line_shown.clear();
            }
        }
        if (at_a_key_wait && !shown.texts.empty())
            got.key_wait_bursts.push_back(shown);
        tty.type(bytes);
    }
    got.status = tty.wait_exit(20000);
    got.screen = tty.screen();
    if (got.status < 0)
        got.failure = "the session did not end";
    got.mode_as_found = testing_support::same_mode(tty.initial_mode(), tty.mode());
    return got;
}

std::vector<unsigned> seeds()
{
    std::vector<unsigned> chosen;
    if (const char* given = std::getenv("PAYROLL_TIMING_SEEDS")) {
        std::istringstream in(given);
        for (unsigned seed; in >> seed;)
            chosen.push_back(seed);
        return chosen;
    }
    for (unsigned seed = 1; seed <= 12; seed++)
        chosen.push_back(seed);
    return chosen;
}

class typed_either_way : public ::testing::TestWithParam<std::tuple<const terminal_kind*, unsigned>> {};

TEST_P(typed_either_way, gives_the_same_session)
{
    const terminal_kind& at = *std::get<0>(GetParam());
    const unsigned seed = std::get<1>(GetParam());
    SCOPED_TRACE(std::string(at.name) + " terminal, seed " + std::to_string(seed) + " (PAYROLL_TIMING_SEEDS=" +
                 std::to_string(seed) + " runs it again)");
    session s(seed);
    std::vector<std::size_t> one_at_a_time;
    for (std::size_t k = 0; k < s.keys().size(); k++)
        one_at_a_time.push_back(k);
    typed_session by_keys = type(s, one_at_a_time, at);
    ASSERT_EQ("", by_keys.failure) << testing::PrintToString(by_keys.screen);
    typed_session in_bursts = type(s, s.bursts(), at);
    ASSERT_EQ("", in_bursts.failure) << testing::PrintToString(in_bursts.screen);
    EXPECT_EQ(0, by_keys.status);
    EXPECT_EQ(s.statements(), testing_support::statements_in(by_keys.screen)) << testing::PrintToString(by_keys.screen);
    EXPECT_EQ(by_keys.status, in_bursts.status);
    EXPECT_EQ(testing_support::statements_in(by_keys.screen), testing_support::statements_in(in_bursts.screen))
        << testing::PrintToString(in_bursts.screen);
    EXPECT_TRUE(by_keys.mode_as_found);
    EXPECT_TRUE(in_bursts.mode_as_found);
    for (const shown_after_prompts& burst : in_bursts.key_wait_bursts) {
        std::size_t at = burst.from;
        for (const std::string& text : burst.texts) {
            std::size_t found = in_bursts.screen.find(text, at);
            EXPECT_NE(std::string::npos, found) << testing::PrintToString(text) << " not shown after its prompt in "
                                                << testing::PrintToString(in_bursts.screen.substr(burst.from));
            if (found != std::string::npos)
                at = found + text.size();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(seeds, typed_either_way, ::testing::Combine(::testing::Values(&kitty, &plain),
                                                                       ::testing::ValuesIn(seeds())),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)->name) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
