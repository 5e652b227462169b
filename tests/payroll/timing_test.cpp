// The same keys give the same session however they come: random sessions,
// by seed, typed at a pseudo-terminal that answers as kitty does (so that
// during each key wait every key is reported in the kitty protocol), once
// a key at a time, each once the program waits for it, and once in bursts
// cut at random, each written once the program waits for its first key.
// Both give the statements the session's employees must give, the same
// status, and the terminal's mode as found; every line a burst begins at a
// key wait shows, after the prompt that reads it, what the line mode
// showed of it typed at that prompt a key at a time. Each seed is typed at
// a plain terminal too, whose keys are the same bytes at a wait as at a
// prompt.
//
// The sessions hold codes (octal and hexadecimal among them), names with
// spaces and accented letters, the six figures several to a line, typos a
// refusal catches and typos put right with the line mode's editing keys
// (an erase over a letter, an accented one or a tab, a word erase, a kill),
// continue keys and end keys (Escape and Ctrl+C among them). The bursts cut
// anywhere, inside a line and between its keys and their correction, and
// reach across key waits; where typing ahead must differ from typing at the
// prompt, they leave the case out: a signal character, an end of file or
// an Escape is a burst of its own; a deciding key that the line mode would
// edit (Backspace) begins its burst, at its key wait; and a refused answer
// ends its burst.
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
#include "support/kitty_reports.h"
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

// A line typed at a prompt: the prompt's last line as written, and how
// many the program has written with it.
struct line {
    std::string prompt;
    std::size_t prompts;
};

using testing_support::csi_u;
using testing_support::kitty_report_of;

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

std::vector<char32_t> characters(const std::string& text)
{
    return testing_support::characters_of(text);
}

key character(char32_t c)
{
    return {utf8(c), kitty_report_of(c)};
}

const key enter = character('\r');
const key backspace = character(0x7f);
const key escape = character(0x1b);
const key space = character(' ');
key ctrl(char letter)
{
    return character(static_cast<char32_t>(letter - 'a' + 1));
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
    // keys long, some long enough to reach through a wait or two; and one
    // at a key wait, where what the line mode would do is the program's to
    // do, often reaching into a line and ending right before the key that
    // puts it right.
    std::vector<std::size_t> bursts()
    {
        std::vector<std::size_t> starts;
        int in_burst = 0, length = 0;
        for (std::size_t k = 0; k < keys_.size(); k++) {
            const key& now = keys_[k];
            // A deciding key begins a burst of its own now and then, as when
            // typed once the statements are out.
            bool cut = k == 0 || now.alone || now.begins_a_burst || in_burst >= length ||
                       (now.at_a_key_wait && pick(2) == 0);
            if (k > 0) {
                const key& before = keys_[k - 1];
                cut = cut || before.alone || before.ends_a_burst;
            }
            if (cut) {
                starts.push_back(k);
                in_burst = 0;
                length = 1 + pick(pick(3) == 0 ? 48 : 8);
                if (now.at_a_key_wait && pick(2) == 0) {
                    if (std::optional<int> to = keys_to_a_correction(k))
                        length = *to;
                }
            }
            in_burst++;
        }
        return starts;
    }

private:
    int pick(int choices) { return static_cast<int>(random_() % static_cast<unsigned>(choices)); }

    // How many keys from `from` on come before the next editing key typed at
    // a prompt (an erase, a word erase, a kill), if one comes within a long
    // burst and nothing must cut a burst before it.
    std::optional<int> keys_to_a_correction(std::size_t from) const
    {
        for (std::size_t k = from + 1; k < keys_.size() && k - from <= 48; k++) {
            const key& at = keys_[k];
            if (at.alone || at.begins_a_burst || keys_[k - 1].alone || keys_[k - 1].ends_a_burst)
                return std::nullopt;
            if (!at.at_a_key_wait && (at.plain == "\x7f" || at.plain == "\x15" || at.plain == "\x17"))
                return static_cast<int>(k - from);
        }
        return std::nullopt;
    }

    // The program writes `prompt`: how many it has written with it.
    std::size_t ask(const std::string& prompt)
    {
        last_prompt_ = prompt;
        return ++prompts_;
    }

    // Keys typed at the prompt last written, the `prompts`-th, ended by
    // Enter.
    void type_line(std::size_t prompts, const std::vector<key>& typed)
    {
        int number = static_cast<int>(lines_.size());
        lines_.push_back({last_prompt_, prompts});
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
        // Now and then a digit too many, taken back.
        if (pick(5) == 0) {
            auto at = typed.begin() + pick(static_cast<int>(typed.size()) + 1);
            typed.insert(typed.insert(at, character('5')) + 1, backspace);
        }
        type_line(prompts, typed);
    }

    // A line refused at `prompt`, which is then asked again.
    void refused(const std::string& prompt, const std::string& text)
    {
        answer(ask(prompt), text);
        keys_.back().ends_a_burst = true;
    }

    // The name, now and then put right: a letter taken back (an accented
    // one, or a tab), a word, or the whole line.
    void answer_name(const std::string& name)
    {
        std::size_t prompts = ask(prompts::name);
        std::vector<key> typed;
        for (char32_t c : characters(name))
            typed.push_back(character(c));
        auto somewhere = [&] { return typed.begin() + pick(static_cast<int>(typed.size()) + 1); };
        switch (pick(7)) {
        case 0: typed.insert(typed.insert(somewhere(), character('x')) + 1, backspace); break;
        case 1: typed.insert(typed.insert(somewhere(), character(0xe9)) + 1, backspace); break;
        case 2: typed.insert(typed.insert(somewhere(), character('\t')) + 1, backspace); break;
        case 3:
            typed.insert(typed.end(), {character(' '), character('Q'), character('x'), ctrl('w'), backspace});
            break;
        case 4: typed.insert(typed.begin(), {character('y'), character('z'), ctrl('u')}); break;
        default: break;
        }
        type_line(prompts, typed);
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
// lines it begins beyond the deciding key, each to be shown after its
// prompt, in order.
struct shown_after_prompts {
    std::size_t from;
    std::vector<int> lines;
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
        for (std::size_t k = begin; k < end; k++) {
            bytes += at_a_key_wait && at.reports_keys ? keys[k].report : keys[k].plain;
            // The lines the readers take from the wait, each begun here.
            bool begins_a_line = keys[k].line >= 0 && (k == 0 || keys[k - 1].line != keys[k].line);
            if (at_a_key_wait && k != begin && begins_a_line)
                shown.lines.push_back(keys[k].line);
        }
        if (at_a_key_wait && !shown.lines.empty())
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

// Where each prompt the screen shows ends, in the order they were written.
std::vector<std::size_t> prompt_ends(const std::string& screen)
{
    std::vector<std::size_t> ends;
    auto find_all = [&](const std::string& prompt) {
        for (std::size_t at = screen.find(prompt); at != std::string::npos; at = screen.find(prompt, at + 1))
            ends.push_back(at + prompt.size());
    };
    find_all(prompts::code);
    find_all(prompts::or_exit);
    find_all(prompts::name);
    for (const std::string& number : prompts::numbers)
        find_all(number);
    std::sort(ends.begin(), ends.end());
    return ends;
}

// What the line mode showed of each line typed at its prompt a key at a
// time: what follows the prompt up to the line's end.
std::vector<std::string> echoes_at_the_prompts(const session& s, const std::string& screen)
{
    std::vector<std::size_t> ends = prompt_ends(screen);
    std::vector<std::string> echoes;
    for (const line& l : s.lines()) {
        if (l.prompts == 0 || l.prompts > ends.size())
            break;
        std::size_t start = ends[l.prompts - 1];
        std::size_t end = screen.find("\r\n", start);
        if (end == std::string::npos)
            break;
        echoes.push_back(testing_support::without_sequences(screen.substr(start, end + 2 - start)));
    }
    return echoes;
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
    std::vector<std::string> echoes = echoes_at_the_prompts(s, by_keys.screen);
    ASSERT_EQ(s.lines().size(), echoes.size()) << "typed a key at a time, a line was not shown after its prompt";
    for (const shown_after_prompts& burst : in_bursts.key_wait_bursts) {
        std::size_t at = burst.from;
        for (int l : burst.lines) {
            std::string text = testing_support::on_a_terminal(s.lines()[l].prompt) + echoes[l];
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
