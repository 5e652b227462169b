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
#include "terminal/keys/decoding/key_decoder.h"
#include "terminal/keys/wait/key_query.h"
#include "terminal/keys/typed_ahead/held_bytes.h"
#include "terminal/keys/typed_ahead/line_discipline.h"
#include "terminal/keys/typed_ahead/plain_mode.h"
#include "terminal/keys/typed_ahead/spare_keys.h"
#include "terminal/keys/wait/wait_loop.h"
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

// The length of the answer that `bytes` begin with, as the terminals'
// documentation has them write it, or 0: kitty's flags CSI ? flags u, the
// device attributes CSI ? ... c and CSI > ... c, modifyOtherKeys CSI > 4 ;
// level m, a mode CSI ? mode ; state $ y, the version DCS > | text ST, and
// besides those any report with a private marker (CSI, then one of < = > ?
// among its parameters, intermediates, a final byte) and a cursor position
// report (CSI row ; column R) on another row than the first; none longer
// than any terminal's. Stated here, not taken from the program's grammar.
std::size_t seven_bit_answer_at(std::span<const unsigned char> bytes)
{
    std::size_t length = 0;
    bool csi = bytes.size() >= 3 && bytes[0] == 0x1b && bytes[1] == '[';
    if (csi && (bytes[2] == '?' || bytes[2] == '>')) {
        bool query = bytes[2] == '?';
        std::size_t end = 3;
        long first = 0;
        bool in_first = true;
        std::size_t within = std::min(bytes.size(), terminal::longest_answer);
        for (; end < within && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';'); end++) {
            in_first = in_first && bytes[end] != ';';
            if (in_first && first < 100000)
                first = first * 10 + (bytes[end] - '0');
        }
        unsigned char final = end < within ? bytes[end] : 0;
        if (final == 'c' || (query && final == 'u') || (!query && final == 'm' && first == 4))
            length = end + 1;
        else if (query && final == '$' && end + 1 < within && bytes[end + 1] == 'y')
            length = end + 2;
    }
    if (csi && length == 0) {
        std::size_t end = 2;
        bool marker = false, colon = false;
        int semicolons = 0;
        long row = 0;
        for (; end < bytes.size() && bytes[end] >= 0x30 && bytes[end] <= 0x3f; end++) {
            marker = marker || bytes[end] >= 0x3c;
            colon = colon || bytes[end] == ':';
            semicolons += bytes[end] == ';';
            if (semicolons == 0 && bytes[end] >= '0' && bytes[end] <= '9' && row < 100000)
                row = row * 10 + (bytes[end] - '0');
        }
        if (marker)
            while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x2f)
                end++;
        bool final = end < bytes.size() && bytes[end] >= 0x40 && bytes[end] <= 0x7e;
        if (final && (marker || (bytes[end] == 'R' && !colon && semicolons == 1 && row != 1)))
            length = end + 1;
    } else if (bytes.size() >= 6 && bytes[0] == 0x1b && bytes[1] == 'P' && bytes[2] == '>' && bytes[3] == '|') {
        std::size_t within = std::min(bytes.size(), terminal::longest_answer);
        for (std::size_t end = 4; end < within && length == 0; end++) {
            if (bytes[end] == 0x9c)
                length = end + 1;
            else if (end + 1 < within && bytes[end] == 0x1b && bytes[end + 1] == '\\')
                length = end + 2;
        }
    }
    return length <= terminal::longest_answer ? length : 0;
}

// The same, CSI and DCS in their 8-bit forms too (0x9B, 0x90): as the
// 7-bit form of the same answer, one byte shorter.
std::size_t answer_at(std::span<const unsigned char> bytes)
{
    if (bytes.empty() || (bytes[0] != 0x9b && bytes[0] != 0x90))
        return seven_bit_answer_at(bytes);
    std::vector<unsigned char> seven_bit{0x1b, static_cast<unsigned char>(bytes[0] == 0x9b ? '[' : 'P')};
    seven_bit.insert(seven_bit.end(), bytes.begin() + 1, bytes.end());
    std::size_t length = seven_bit_answer_at(seven_bit);
    return length ? length - 1 : 0;
}

// How many bytes of text begin `bytes` that no answer can begin inside: a
// UTF-8 character, its first byte and the continuation bytes up to its
// length, so that the second byte of an accented capital (C3 9B) is never
// taken for CSI; one byte of anything else.
std::size_t text_at(std::span<const unsigned char> bytes)
{
    unsigned char lead = bytes[0];
    std::size_t length = lead >= 0xf0 && lead <= 0xf4 ? 4 : lead >= 0xe0 && lead <= 0xef ? 3
                       : lead >= 0xc2 && lead <= 0xdf ? 2 : 1;
    std::size_t k = 1;
    while (k < length && k < bytes.size() && (bytes[k] & 0xc0) == 0x80)
        k++;
    return k;
}

// `handed_on` is `sent` in order, but for the whole answers in it, which
// are the terminal's and never reach the next prompt. No key sends what an
// answer begins with, so an answer stands wherever one begins but inside a
// character.
bool is_sent_less_answers(std::span<const unsigned char> sent, const std::string& handed_on)
{
    std::size_t matched = 0;
    for (std::size_t at = 0; at < sent.size();) {
        if (std::size_t answer = answer_at(sent.subspan(at))) {
            at += answer;
            continue;
        }
        for (std::size_t text = text_at(sent.subspan(at)); text > 0; text--) {
            if (matched == handed_on.size() || static_cast<unsigned char>(handed_on[matched]) != sent[at])
                return false;
            matched++;
            at++;
        }
    }
    return matched == handed_on.size();
}

// What the readers get of the spare keys, a read at a time, all of it.
terminal::typed_lines taken_by_the_readers(terminal::spare_keys& spare)
{
    terminal::typed_lines got;
    while (std::optional<terminal::spare_keys::typed> typed = spare.take_read(terminal::spare_keys::terminal_is::done, 0)) {
        got.echo += typed->echo;
        if (typed->signal)
            got.signals.push_back(*typed->signal);
        if (typed->read)
            got.reads.push_back(*typed->read);
    }
    return got;
}

// The same keys typed at the prompt of a reader that takes each line as it
// ends: each key as it was sent, or as the text it types, the line mode's
// own as it took them, answers dropped, and each line taken before the
// next key comes.
terminal::typed_lines typed_at_the_prompt(const terminal::held_bytes& bytes, bool reports_on,
                                          const terminal::decoder_setup& setup, const terminal::line_discipline& mode)
{
    terminal::line_editor editor(mode);
    terminal::typed_lines got;
    auto take = [&](terminal::typed_lines taken) {
        got.reads.insert(got.reads.end(), taken.reads.begin(), taken.reads.end());
        got.echo += taken.echo;
        got.signals.insert(got.signals.end(), taken.signals.begin(), taken.signals.end());
    };
    auto held = bytes.held();
    for (std::size_t at = 0; at < held.size();) {
        terminal::decoded unit = terminal::decode(held.subspan(at), false, setup);
        auto sent = held.subspan(at, std::max<std::size_t>(terminal::length_of(unit), 1));
        if (!std::holds_alternative<terminal::answered>(unit)) {
            bool typed = true;
            for (std::size_t k = 0; k < sent.size(); k++)
                typed = typed && !bytes.run_at(at + k).line_mode;
            if (typed) {
                editor.type(reports_on ? terminal::bytes_of(terminal::text_typed_by(unit, sent, setup)) : sent);
            } else {
                for (std::size_t k = 0; k < sent.size(); k++) {
                    terminal::held_bytes::run run = bytes.run_at(at + k);
                    if (run.line_mode)
                        editor.taken(sent[k], run.shown);
                    else
                        editor.type(sent.subspan(k, 1));
                }
            }
        }
        take(editor.take());
        at += sent.size();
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
    terminal::line_discipline mode = transparent ? terminal::line_discipline{} : testing_support::usual_line_mode(true);
    if (!terminal::switch_back(tty, bytes, setup, mode))
        std::abort();
    if (lost && tty.sent().size() != sent_before)
        std::abort();  // read from a terminal that is another job's
    if (bytes.size() != tty.sent().size() - key_end)
        std::abort();
    if (lost)
        return 0;  // nothing is handed on from a terminal that is another job's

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
    // Every byte after the key is handed on in order, the line mode's as it
    // took them, or is part of a whole answer.
    if (!is_sent_less_answers(terminal::bytes_of(tty.sent()).subspan(key_end), handed_on))
        std::abort();
    return 0;
}
