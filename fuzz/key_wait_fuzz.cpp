// The key wait's steps as the key terminal takes them (the query round with
// xterm's second round, the wait for the key, the switch back, and the
// spare keys as the readers take them, a read at a time, as the line mode
// gives them) over a scripted terminal that sends arbitrary bytes in
// arbitrary pieces, with quiet gaps between them, on a clock of its own.
// Every byte it sends is taken by the wait, dropped as part of a whole
// answer to one of the wait's queries, or given to the readers in order;
// none is lost or read twice, a terminal lost to a stop is read no more,
// and the wait always ends, however long the terminal goes on sending. The
// readers, taking a read at a time, get what a reader gets who takes each
// line as it ends of keys typed at the prompt.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "terminal/bytes.h"
#include "terminal/keys/key_decoder.h"
#include "terminal/keys/key_query.h"
#include "terminal/keys/held_bytes.h"
#include "terminal/keys/line_discipline.h"
#include "terminal/keys/spare_keys.h"
#include "terminal/keys/wait_loop.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/usual_line_mode.h"

namespace {

// The scripted terminal of the tests, playing the fuzzer's script on the
// clock this target has always had, so that its corpus keeps testing what
// it tested. Each piece of the script is a header byte (its length in the
// low six bits, a quiet gap after it in the seventh) and then its bytes. A
// quiet read takes its whole timeout, a read with bytes a millisecond.
class fuzzed_terminal final : public testing_support::scripted_terminal {
public:
    fuzzed_terminal(std::span<const std::uint8_t> script, bool lost) : most_reads_(4 * script.size() + 16)
    {
        reads_take(std::chrono::milliseconds(1));
        if (lost)
            lose();
        bool gap = false;
        while (!script.empty()) {
            std::size_t length = std::min<std::size_t>(script[0] & 0x3f, script.size() - 1);
            std::string piece(terminal::text_of(script.subspan(1, length)));
            if (gap)
                send_after_a_quiet_read(std::move(piece));
            else
                send(std::move(piece));
            gap = (script[0] & 0x40) != 0;
            script = script.subspan(1 + length);
        }
    }

    arrival read(terminal::held_bytes& into, int timeout_ms) override
    {
        if (static_cast<std::size_t>(reads()) >= most_reads_)
            std::abort();  // the wait keeps reading a terminal with nothing left to say
        return scripted_terminal::read(into, timeout_ms);
    }

private:
    std::size_t most_reads_;
};

// The length of the answer to one of the wait's queries that `bytes` begin
// with, as the queries' documentation has the terminal write it, or 0:
// kitty's flags CSI ? flags u, the device attributes CSI ? ... c and
// CSI > ... c, modifyOtherKeys CSI > 4 ; level m, a mode CSI ? mode ; state
// $ y, the version DCS > | text ST; none longer than any terminal's. Stated
// here, not taken from the program's grammar.
std::size_t answer_at(std::span<const unsigned char> bytes)
{
    std::size_t length = 0;
    if (bytes.size() >= 4 && bytes[0] == 0x1b && bytes[1] == '[' && (bytes[2] == '?' || bytes[2] == '>')) {
        bool query = bytes[2] == '?';
        std::size_t end = 3;
        long first = 0;
        bool in_first = true;
        std::size_t within = std::min(bytes.size(), terminal::longest_answer + 1);
        for (; end < within && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';'); end++) {
            in_first = in_first && bytes[end] != ';';
            if (in_first && first < 100000)
                first = first * 10 + (bytes[end] - '0');
        }
        unsigned char final = end < within ? bytes[end] : 0;
        if (final == 'c' || (query && final == 'u') || (!query && final == 'm' && first == 4))
            length = end + 1;
        else if (query && final == '$' && end + 1 < bytes.size() && bytes[end + 1] == 'y')
            length = end + 2;
    } else if (bytes.size() >= 6 && bytes[0] == 0x1b && bytes[1] == 'P' && bytes[2] == '>' && bytes[3] == '|') {
        std::size_t within = std::min(bytes.size(), terminal::longest_answer);
        for (std::size_t end = 4; end + 1 < within && length == 0; end++)
            if (bytes[end] == 0x1b && bytes[end + 1] == '\\')
                length = end + 2;
    }
    return length <= terminal::longest_answer ? length : 0;
}

// `handed_on` is `sent` in order, but for the whole answers in it, which
// are the terminal's and never reach the next prompt. No key sends what an
// answer begins with, so an answer stands wherever one begins.
bool is_sent_less_answers(std::span<const unsigned char> sent, const std::string& handed_on)
{
    std::size_t matched = 0;
    for (std::size_t at = 0; at < sent.size();) {
        if (std::size_t answer = answer_at(sent.subspan(at))) {
            at += answer;
            continue;
        }
        if (matched == handed_on.size() || static_cast<unsigned char>(handed_on[matched]) != sent[at])
            return false;
        matched++;
        at++;
    }
    return matched == handed_on.size();
}

// What the readers get of the spare keys, a read at a time, all of it.
terminal::typed_lines taken_by_the_readers(terminal::spare_keys& spare)
{
    terminal::typed_lines got;
    while (std::optional<terminal::spare_keys::typed> typed = spare.take_read()) {
        got.echo += typed->echo;
        if (typed->signal)
            got.signals.push_back(*typed->signal);
        if (typed->read)
            got.reads.push_back(*typed->read);
    }
    return got;
}

// The same keys typed at the prompt of a reader that takes each line as it
// ends: each key as it was sent, or as the text it types, and each line
// taken before the next key comes.
terminal::typed_lines typed_at_the_prompt(terminal::held_bytes bytes, bool reports_on, const terminal::decoder_setup& setup,
                                          const terminal::line_discipline& mode)
{
    terminal::line_editor editor(mode);
    terminal::typed_lines got;
    auto take = [&](terminal::typed_lines taken) {
        got.reads.insert(got.reads.end(), taken.reads.begin(), taken.reads.end());
        got.echo += taken.echo;
        got.signals.insert(got.signals.end(), taken.signals.begin(), taken.signals.end());
    };
    while (!bytes.empty()) {
        terminal::held_bytes::run run = bytes.front();
        for (auto rest = run.bytes; !rest.empty();) {
            std::size_t length = 1;
            if (run.line_mode) {
                editor.taken(rest[0]);
            } else {
                terminal::decoded unit = terminal::decode(rest, false, setup);
                length = std::max<std::size_t>(unit.length, 1);
                auto sent = rest.first(length);
                if (unit.kind != terminal::decoded::answer)
                    editor.type(reports_on ? terminal::bytes_of(terminal::text_typed_by(unit, sent, setup)) : sent);
            }
            take(editor.take());
            rest = rest.subspan(length);
        }
        bytes.drop_front(run.bytes.size());
    }
    take(editor.finish());
    return got;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    bool reports_on = (data[0] & 1) != 0;
    terminal::decoder_setup setup{static_cast<unsigned char>(data[0] & 2 ? 0x7f : 0x08)};
    // A line mode that passes every byte on as it is, so that what is
    // handed on can be checked byte for byte, or the usual one.
    bool transparent = (data[0] & 4) == 0;
    // A stop left the terminal to another job for good during the wait.
    bool lost = (data[0] & 8) != 0;
    std::size_t line_mode = data[1];
    fuzzed_terminal tty(std::span(data + 2, size - 2), lost);

    terminal::held_bytes bytes;
    bytes.expect_line_mode(line_mode);
    setup.forms.set(terminal::form_group::plain_mode,
                    terminal::ask_for_key_reports(tty, bytes, setup).reports != terminal::key_reports::kitty);
    terminal::key_code code = terminal::wait_for_key(tty, bytes, setup);
    std::size_t key_end = tty.sent().size() - bytes.size();
    if (code.first < 0 && code.first != -1)
        std::abort();
    std::size_t sent_before = tty.sent().size();
    if (!terminal::switch_back(tty, bytes, setup))
        std::abort();
    if (lost && tty.sent().size() != sent_before)
        std::abort();  // read from a terminal that is another job's
    if (bytes.size() != tty.sent().size() - key_end)
        std::abort();
    if (lost)
        return 0;  // nothing is handed on from a terminal that is another job's

    terminal::line_discipline mode = transparent ? terminal::line_discipline{} : testing_support::usual_line_mode(true);
    terminal::spare_keys spare;
    spare.found({mode, setup, reports_on, true});
    terminal::typed_lines at_the_prompt = typed_at_the_prompt(bytes, reports_on, setup, mode);
    spare.bytes() = std::move(bytes);
    terminal::typed_lines typed = taken_by_the_readers(spare);
    if (!spare.bytes().empty())
        std::abort();
    if (typed.reads != at_the_prompt.reads || typed.echo != at_the_prompt.echo || typed.signals != at_the_prompt.signals)
        std::abort();
    if (!transparent || reports_on)
        return 0;
    std::string handed_on;
    for (const std::string& read : typed.reads)
        handed_on += read;
    // The line-mode bytes go on exactly as the line mode took them; of the
    // rest, every byte is handed on in order or is part of a whole answer.
    std::span<const unsigned char> sent = terminal::bytes_of(tty.sent());
    std::size_t line_mode_end = std::max(key_end, std::min(line_mode, sent.size()));
    std::string line_mode_part(terminal::text_of(sent.subspan(key_end, line_mode_end - key_end)));
    if (handed_on.compare(0, line_mode_part.size(), line_mode_part) != 0 ||
        !is_sent_less_answers(sent.subspan(line_mode_end), handed_on.substr(line_mode_part.size())))
        std::abort();
    return 0;
}
