// The key wait's steps as a session takes them (the query round with
// xterm's second round, the wait for the key, the switch back and the
// spare keys as the line mode takes them) over a scripted terminal that
// sends arbitrary bytes in arbitrary pieces, with quiet gaps between them,
// on a clock of its own. Every byte it sends is taken by the wait, dropped
// as part of an answer of the terminal, or handed on to the next prompt in
// order; none is lost or read twice, a terminal lost to a stop is read no
// more, and the wait always ends, however long the terminal goes on
// sending.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "terminal/keys/key_reports.h"
#include "terminal/keys/line_editing.h"
#include "terminal/keys/terminal_answers.h"
#include "terminal/keys/wait_bytes.h"
#include "terminal/keys/wait_loop.h"
#include "tests/support/usual_line_mode.h"

namespace {

// Each piece of the script is a header byte (its length in the low six
// bits, a quiet gap after it in the seventh) and then its bytes. A quiet
// read takes its whole timeout, a read with bytes a millisecond.
class scripted_terminal final : public terminal::terminal_port {
public:
    scripted_terminal(std::span<const std::uint8_t> script, bool lost)
        : script_(script), most_reads_(4 * script.size() + 16), lost_(lost)
    {
    }

    arrival read(terminal::wait_bytes& into, int timeout_ms) override
    {
        if (++reads_ > most_reads_)
            std::abort();  // the wait keeps reading a terminal with nothing left to say
        if (script_.empty() || (gap_ && timeout_ms >= 0)) {
            gap_ = false;
            if (timeout_ms < 0)
                return arrival::failed;  // it would wait for ever
            time_ += std::chrono::milliseconds(timeout_ms);
            return arrival::quiet;
        }
        time_ += std::chrono::milliseconds(1);
        std::size_t length = script_[0] & 0x3f;
        gap_ = (script_[0] & 0x40) != 0;
        script_ = script_.subspan(1);
        length = length < script_.size() ? length : script_.size();
        sent_.append(reinterpret_cast<const char*>(script_.data()), length);
        into.receive(script_.first(length));
        script_ = script_.subspan(length);
        return arrival::bytes;
    }

    clock::time_point now() const override { return time_; }
    void write(std::string_view) override {}
    void switch_key_reports(const char*, const char*) override {}
    std::size_t pending() override
    {
        return gap_ || script_.empty() ? 0 : std::min<std::size_t>(script_[0] & 0x3f, script_.size() - 1);
    }
    bool in_key_mode() const override { return !lost_; }
    bool leave_key_mode() override { return true; }
    const std::string& sent() const { return sent_; }

private:
    std::span<const std::uint8_t> script_;
    std::string sent_;
    bool gap_ = false;
    std::size_t reads_ = 0;
    std::size_t most_reads_;
    bool lost_;
    clock::time_point time_{};
};

std::span<const unsigned char> bytes_of(const std::string& text)
{
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// The bytes without the terminal's answers, found one byte at a time by the
// answer grammar alone.
std::string without_answers(std::span<const unsigned char> bytes)
{
    std::string kept;
    while (!bytes.empty()) {
        terminal::terminal_answer a = terminal::parse_answer(bytes);
        if (terminal::is_whole_answer(a)) {
            bytes = bytes.subspan(a.length);
        } else {
            kept += static_cast<char>(bytes[0]);
            bytes = bytes.subspan(1);
        }
    }
    return kept;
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
    scripted_terminal tty(std::span(data + 2, size - 2), lost);

    terminal::wait_bytes bytes;
    bytes.expect_line_mode(line_mode);
    setup.kitty_protocol = terminal::ask_for_key_reports(tty, bytes, setup).reports == terminal::key_reports::kitty;
    terminal::key_code code = terminal::wait_for_key(tty, bytes, setup);
    std::size_t key_end = tty.sent().size() - bytes.size();
    if (code.first < 0 && code.first != -1)
        std::abort();
    std::size_t sent_before = tty.sent().size();
    if (!terminal::switch_back(tty, bytes))
        std::abort();
    if (lost && tty.sent().size() != sent_before)
        std::abort();  // read from a terminal that is another job's
    if (bytes.size() != tty.sent().size() - key_end)
        std::abort();
    if (lost)
        return 0;  // nothing is handed on from a terminal that is another job's

    terminal::typed_lines typed =
        terminal::take_spare_keys(bytes, reports_on, setup, transparent ? terminal::line_discipline{} : testing_support::usual_line_mode(true));
    if (!bytes.empty())
        std::abort();
    if (!transparent || reports_on)
        return 0;
    std::string handed_on;
    for (const std::string& read : typed.reads)
        handed_on += read;
    // The line-mode bytes go on exactly as the line mode took
    // them; the rest with the answers among them dropped.
    std::span<const unsigned char> sent = bytes_of(tty.sent());
    std::size_t line_mode_end = std::max(key_end, std::min(line_mode, sent.size()));
    std::span<const unsigned char> line_mode_part = sent.subspan(key_end, line_mode_end - key_end);
    if (handed_on != std::string(line_mode_part.begin(), line_mode_part.end()) +
                         without_answers(sent.subspan(line_mode_end)))
        std::abort();
    return 0;
}
