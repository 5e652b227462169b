// The whole logic of the key wait (the query exchange, the wait for the key
// and the hand-on of what follows it) over a scripted terminal that sends
// arbitrary bytes in arbitrary pieces, with quiet gaps between them. Every
// byte it sends is taken by the wait, dropped as part of an answer of the
// terminal, or handed on to the next prompt in order; none is lost or read
// twice, and the wait always ends.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "terminal/keys/key_reports_posix.h"
#include "terminal/keys/terminal_answers.h"
#include "terminal/keys/wait_bytes.h"
#include "terminal/keys/wait_loop.h"

namespace {

// Each piece of the script is a header byte (its length in the low six
// bits, a quiet gap after it in the seventh) and then its bytes.
class scripted_terminal final : public terminal::byte_source {
public:
    explicit scripted_terminal(std::span<const std::uint8_t> script)
        : script_(script), most_reads_(4 * script.size() + 16)
    {
    }

    arrival read(terminal::wait_bytes& into, int timeout_ms) override
    {
        if (++reads_ > most_reads_)
            std::abort();  // the wait keeps reading a terminal with nothing left to say
        if (gap_ && timeout_ms >= 0) {
            gap_ = false;
            return arrival::quiet;
        }
        gap_ = false;
        if (script_.empty())
            return timeout_ms < 0 ? arrival::failed : arrival::quiet;  // it would wait for ever
        std::size_t length = script_[0] & 0x3f;
        gap_ = (script_[0] & 0x40) != 0;
        script_ = script_.subspan(1);
        length = length < script_.size() ? length : script_.size();
        sent_.append(reinterpret_cast<const char*>(script_.data()), length);
        into.receive(script_.first(length));
        script_ = script_.subspan(length);
        return arrival::bytes;
    }

    const std::string& sent() const { return sent_; }

private:
    std::span<const std::uint8_t> script_;
    std::string sent_;
    bool gap_ = false;
    std::size_t reads_ = 0;
    std::size_t most_reads_;
};

std::span<const unsigned char> bytes_of(const std::string& text)
{
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// The bytes without the terminal's answers, found one byte at a time by the
// answer grammar alone; an answer whose end never came takes the rest.
std::string without_answers(std::span<const unsigned char> bytes)
{
    std::string kept;
    while (!bytes.empty()) {
        terminal::terminal_answer a = terminal::parse_answer(bytes);
        if (terminal::is_whole_answer(a)) {
            bytes = bytes.subspan(a.length);
        } else if (terminal::is_cut_answer(bytes)) {
            break;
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
    std::size_t line_mode = data[1];
    scripted_terminal tty(std::span(data + 2, size - 2));

    terminal::wait_bytes bytes;
    bytes.expect_line_mode(line_mode);
    std::size_t from = 0;
    terminal::read_answers(tty, bytes, from, setup);
    terminal::key_code code = terminal::wait_for_key(tty, bytes, setup);
    std::size_t key_end = bytes.received() - bytes.size();
    // The switch back takes whatever the terminal still holds.
    while (tty.read(bytes, 0) == terminal::byte_source::arrival::bytes) {
    }
    if (bytes.received() != tty.sent().size())
        std::abort();
    if (code.first < 0 && code.first != -1)
        std::abort();

    terminal::wait_bytes::parts typed = terminal::typed_beyond(bytes, reports_on, setup);
    std::span<const unsigned char> sent = bytes_of(tty.sent());
    std::size_t line_mode_end = std::max(key_end, std::min(line_mode, sent.size()));
    std::span<const unsigned char> line_mode_part = sent.subspan(key_end, line_mode_end - key_end);
    // The keys typed before the wait go on exactly as the line mode took
    // them; the rest with the answers among them dropped.
    if (typed.line_mode != std::string(line_mode_part.begin(), line_mode_part.end()))
        std::abort();
    if (!reports_on && typed.rest != without_answers(sent.subspan(line_mode_end)))
        std::abort();
    return 0;
}
