// The one grammar over arbitrary bytes: every step takes at least one byte
// and no more than there are, no answer is longer than any terminal's, and
// a quiet terminal always leaves a key, an answer or bytes to skip, never a
// wait.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "terminal/keys/key_decoder.h"
#include "terminal/keys/key_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    terminal::decoder_setup setup{static_cast<unsigned char>(data[0] & 1 ? 0x7f : 0x08)};
    std::span<const unsigned char> bytes(data + 1, size - 1);

    for (bool more_may_come : {true, false}) {
        std::span<const unsigned char> rest = bytes;
        while (!rest.empty()) {
            terminal::decoded got = terminal::decode(rest, more_may_come, setup);
            if (got.kind == terminal::decoded::need_more) {
                if (!more_may_come)
                    std::abort();
                break;
            }
            if (got.length == 0 || got.length > rest.size())
                std::abort();
            if (got.kind == terminal::decoded::answer && got.length > terminal::longest_answer)
                std::abort();
            if (got.kind == terminal::decoded::press) {
                if (static_cast<int>(got.key.which) >= terminal::key_count)
                    std::abort();
                terminal::key_code code = terminal::code_of(got.key.which, got.key.modifiers, got.key.caps_lock);
                if (code.first == 0 && code.second <= 0)
                    std::abort();  // a 0 always has its second code
            }
            rest = rest.subspan(got.length);
        }
    }

    return 0;
}
