// The one grammar over arbitrary bytes: every step takes at least one byte
// and no more than there are, so that every byte is in exactly one unit (a
// key, an answer, or bytes skipped); no answer is longer than any
// terminal's; a quiet terminal always leaves a key, an answer or bytes to
// skip, never a wait; and a key with Alt from an Escape in front of it is,
// without that Escape, the same key but for that Alt.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "terminal/bytes.h"
#include "terminal/keys/decoding/key_decoder.h"
#include "terminal/keys/decoding/key_table.h"

namespace {

// `unit`, a press with Alt, decoded at the front of `bytes`: when the bytes
// after its first, up to its end, are a key of their own, and the first is
// an Escape, that key is the unit's but for the Alt the Escape adds.
bool alt_is_the_escape_in_front(const terminal::pressed& unit, std::span<const unsigned char> bytes,
                                const terminal::decoder_setup& setup)
{
    if (bytes[0] != terminal::escape_byte || unit.length < 2)
        return true;
    terminal::decoded decoded = terminal::decode(bytes.subspan(1, unit.length - 1), false, setup);
    const auto* alone = std::get_if<terminal::pressed>(&decoded);
    if (!alone || alone->length != unit.length - 1)
        return true;
    return alone->key.which == unit.key.which && (alone->key.modifiers | terminal::alt) == unit.key.modifiers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    terminal::decoder_setup setup{static_cast<unsigned char>(data[0] & 1 ? 0x7f : 0x08)};
    std::span<const unsigned char> bytes(data + 1, size - 1);

    for (bool more_may_come : {true, false}) {
        std::span<const unsigned char> rest = bytes;
        std::size_t in_units = 0;
        while (!rest.empty()) {
            terminal::decoded got = terminal::decode(rest, more_may_come, setup);
            if (std::holds_alternative<terminal::cut_short>(got)) {
                if (!more_may_come)
                    std::abort();
                break;
            }
            std::size_t length = terminal::length_of(got);
            if (length == 0 || length > rest.size())
                std::abort();
            if (std::holds_alternative<terminal::answered>(got) && length > terminal::longest_answer)
                std::abort();
            if (const auto* press = std::get_if<terminal::pressed>(&got)) {
                if (static_cast<int>(press->key.which) >= terminal::key_count)
                    std::abort();
                terminal::key_code code = terminal::code_of(press->key);
                if (code.first == 0 && code.second <= 0)
                    std::abort();  // a 0 always has its second code
                if ((press->key.modifiers & terminal::alt) != 0 && !alt_is_the_escape_in_front(*press, rest, setup))
                    std::abort();
            }
            in_units += length;
            rest = rest.subspan(length);
        }
        if (in_units + rest.size() != bytes.size() || (!more_may_come && in_units != bytes.size()))
            std::abort();
    }

    return 0;
}
