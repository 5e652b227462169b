// The decoder against what real terminals send: each fixture records, with
// real key presses, the bytes a terminal sends for every key of the table.
// Every key a terminal tells apart must give the table's code; where it
// sends the same bytes for several keys, the code of one of them. The
// fixtures in kitty_protocol and modified_keys were recorded with those
// key reports switched on, as the key wait switches them: there every key
// must give its own code, with no ambiguity allowed. tmux with its
// extended-keys option has its reports switched on too, but stays with the
// others: it asks its own terminal only for the first level of modified
// keys, so Ctrl with some digits still sends control characters.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "emulators/key_presses.h"
#include "terminal/bytes.h"
#include "terminal/keys/decoding/key_table.h"
#include "terminal/keys/typed_ahead/held_bytes.h"
#include "terminal/keys/wait/key_query.h"
#include "terminal/keys/typed_ahead/plain_mode.h"
#include "terminal/keys/decoding/terminal_forms.h"
#include "terminal/keys/wait/wait_loop.h"

namespace {

// A third column says that the terminal takes the key for itself ("taken
// by the terminal...": what it sends then is no key), or that its bytes
// are another key's elsewhere and read as that key ("reads as KEYS: why").
struct recorded_key {
    std::string keys;
    std::string bytes;
    std::string note;
    bool taken() const { return note.starts_with("taken by the terminal"); }
    std::string reads_as() const
    {
        return note.starts_with("reads as ") ? note.substr(9, note.find(':') - 9) : "";
    }
};

std::vector<recorded_key> read_fixture(const std::filesystem::path& path)
{
    std::vector<recorded_key> keys;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::size_t tab = line.find('\t');
        std::size_t note = line.find('\t', tab + 1);  // the terminal took the key for itself
        recorded_key k{line.substr(0, tab), "", note == std::string::npos ? "" : line.substr(note + 1)};
        std::istringstream digits(line.substr(tab + 1, note - tab - 1));
        for (std::string byte; digits >> byte;)
            k.bytes += static_cast<char>(std::stoi(byte, nullptr, 16));
        keys.push_back(k);
    }
    return keys;
}

// The bytes arrive in one piece, and then the terminal is quiet.
class recorded_terminal final : public terminal::byte_source {
public:
    explicit recorded_terminal(const std::string& bytes) : bytes_(bytes) {}
    arrival read(terminal::held_bytes& into, int timeout_ms) override
    {
        if (bytes_.empty()) {
            time_ += std::chrono::milliseconds(timeout_ms);
            return timeout_ms < 0 ? arrival::failed : arrival::quiet;
        }
        into.receive(terminal::bytes_of(bytes_));
        bytes_.clear();
        return arrival::bytes;
    }
    clock::time_point now() const override { return time_; }

private:
    std::string bytes_;
    clock::time_point time_{};
};

// What the key wait shows for the bytes, as keycodes shows it.
std::string shown(const std::string& bytes, const terminal::decoder_setup& setup)
{
    recorded_terminal tty(bytes);
    terminal::held_bytes held;
    terminal::key_code code = terminal::wait_for_key(tty, held, setup);
    if (code.first < 0)
        return "";
    return code.first == 0 ? "0 " + std::to_string(code.second) : std::to_string(code.first);
}

// Bytes that the key of a character sends too: the character itself, Alt
// with it (ESC and the character), Ctrl with a letter, or a character of
// another alphabet, in UTF-8 or as one byte of an eight-bit set (or the
// eight-bit Alt of xterm and Terminology, which looks like one). A key
// sending them cannot be told from that key, and reads as it does.
bool sent_by_a_character_key(const std::string& bytes)
{
    auto printable = [](char c) { return c >= 0x20 && c < 0x7f; };
    if (bytes.size() == 1 && (printable(bytes[0]) || (bytes[0] >= 0x01 && bytes[0] <= 0x1a) || bytes[0] & 0x80))
        return true;
    if (bytes.size() == 2 && bytes[0] == '\x1b' && printable(bytes[1]))
        return true;
    unsigned char lead = static_cast<unsigned char>(bytes.empty() ? 0 : bytes[0]);
    std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
    return length > 0 && bytes.size() == length;
}

// The code of the character key that sends those bytes: the character
// itself, Ctrl with a letter, Alt with the key that types the character
// (the first in the table that types it, alone or with Shift: a main-row
// key before the keypad's), and nothing for a character of another
// alphabet, which is passed over.
std::string code_of_the_character_key(const std::string& bytes)
{
    unsigned char first = static_cast<unsigned char>(bytes[0]);
    if (bytes.size() == 1)
        return first < 0x80 ? std::to_string(first) : "";
    if (first != 0x1b)
        return "";
    int typed = static_cast<unsigned char>(bytes[1]);
    for (int k = 0; k < terminal::key_count; k++) {
        auto which = static_cast<terminal::key>(k);
        if (terminal::code_of(which, 0, false).first != typed && terminal::code_of(which, terminal::shift, false).first != typed)
            continue;
        terminal::key_code alt = terminal::code_of(which, terminal::alt, false);
        return alt.first == 0 ? "0 " + std::to_string(alt.second) : std::to_string(alt.first);
    }
    return "";
}

std::vector<std::filesystem::path> fixtures()
{
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(KEY_FIXTURES))
        if (entry.path().extension() == ".keys")
            paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The key reports a fixture was recorded with, as its header names them.
std::string reports_of(const std::filesystem::path& fixture)
{
    const std::string said = "# Its key reports are switched on, as the key wait switches them: ";
    std::ifstream file(fixture);
    for (std::string line; std::getline(file, line) && line.starts_with("#");)
        if (line.starts_with(said))
            return line.substr(said.size(), line.size() - said.size() - 1);
    return "plain";
}

// The fixtures where every key must give its own code: those in the
// directory named for their reports.
bool tells_every_key_apart(const std::filesystem::path& fixture)
{
    std::string directory = fixture.parent_path().filename().string();
    return directory == "kitty_protocol" || directory == "modified_keys";
}

class recorded : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(recorded, keys_give_the_codes_of_the_table)
{
    std::map<std::string, std::string> expected;
    for (const emulator_tests::key_press_case& c : emulator_tests::recorded_keys)
        expected[c.keys] = c.shown;
    std::vector<recorded_key> keys = read_fixture(GetParam());
    ASSERT_FALSE(keys.empty());

    const bool strict = tells_every_key_apart(GetParam());
    if (strict) {
        ASSERT_EQ(GetParam().parent_path().filename().string(), reports_of(GetParam())) << "recorded with other reports";
    }
    // The Linux console is known by its device, and read as itself.
    terminal::decoder_setup setup{0x7f};
    setup.forms.set(terminal::form_group::plain_mode, reports_of(GetParam()) != "kitty_protocol");
    setup.forms.set(terminal::form_group::linux_console, GetParam().stem() == "linux-console");
    std::map<std::string, std::set<std::string>> codes_of_bytes;  // what the keys sending them should give
    for (const recorded_key& k : keys) {
        ASSERT_TRUE(expected.count(k.keys)) << k.keys << " is no key of the table";
        if (k.keys == "BackSpace" && k.bytes.size() == 1)
            setup.erase = static_cast<unsigned char>(k.bytes[0]);
        if (!k.taken())
            codes_of_bytes[k.bytes].insert(expected[k.keys]);
    }
    for (const recorded_key& k : keys) {
        if (k.bytes.empty() || k.taken())
            continue;  // the terminal sends nothing for it, or keeps the key for itself
        std::string got = shown(k.bytes, setup);
        std::set<std::string> allowed = {expected[k.keys]};
        if (!strict) {
            allowed = codes_of_bytes[k.bytes];
            if (sent_by_a_character_key(k.bytes))
                allowed.insert(code_of_the_character_key(k.bytes));
        }
        if (!k.reads_as().empty()) {
            ASSERT_TRUE(expected.count(k.reads_as())) << k.note;
            allowed = {expected[k.reads_as()]};
        }
        if (allowed.size() == 1) {
            EXPECT_EQ(*allowed.begin(), got) << k.keys << " sends " << testing::PrintToString(k.bytes);
        } else {
            EXPECT_TRUE(allowed.count(got)) << k.keys << " sends " << testing::PrintToString(k.bytes)
                                            << ", as another key does; it gives " << got;
        }
    }
}

// A test's name takes letters, digits and underscores: xfce4-terminal is
// xfce4_terminal, and kitty with its protocol kitty_with_kitty_protocol.
INSTANTIATE_TEST_SUITE_P(terminals, recorded, ::testing::ValuesIn(fixtures()), [](const auto& info) {
    std::string name = info.param.stem().string();
    if (tells_every_key_apart(info.param))
        name += "_with_" + reports_of(info.param);
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

// Each form only some terminals send cites a recording of a terminal that
// sends it, unless it was seen by hand: the fixture named is there, holds
// the form's bytes, and the form is the key, or one of the keys, that the
// recording shows sending them.
TEST(terminal_forms, are_what_the_fixtures_they_cite_record)
{
    std::map<std::string, std::string> expected;
    for (const emulator_tests::key_press_case& c : emulator_tests::recorded_keys)
        expected[c.keys] = c.shown;
    for (const terminal::terminal_form& form : terminal::terminal_forms()) {
        if (!*form.fixture)
            continue;  // seen by hand: the decoder's own cases hold it
        std::filesystem::path fixture = std::filesystem::path(KEY_FIXTURES) / form.fixture;
        SCOPED_TRACE(testing::PrintToString(std::string(form.bytes)) + " of " + form.terminals);
        ASSERT_TRUE(std::filesystem::exists(fixture)) << fixture;
        std::string code;  // as the key wait shows it: none for no key, or a key of no code
        if (terminal::key_code c = form.press ? terminal::code_of(*form.press) : terminal::key_code{-1, -1}; c.exists())
            code = c.first == 0 ? "0 " + std::to_string(c.second) : std::to_string(c.first);
        std::set<std::string> codes_of_the_keys;
        for (const recorded_key& k : read_fixture(fixture))
            if (k.bytes == form.bytes && !k.taken())
                codes_of_the_keys.insert(k.reads_as().empty() ? expected[k.keys] : expected[k.reads_as()]);
        ASSERT_FALSE(codes_of_the_keys.empty()) << form.fixture << " records no key sending it";
        EXPECT_TRUE(codes_of_the_keys.count(code)) << "gives '" << code << "', not what " << form.fixture << " shows";
    }
}

}  // namespace

namespace {

// What the key reports of a fixture recorded with them on type, unit by
// unit, as the readers take keys typed ahead.
std::string typed_by_reports(const std::string& bytes, terminal::key_reports reports)
{
    terminal::decoder_setup setup{0x7f};
    setup.forms.set(terminal::form_group::plain_mode, reports != terminal::key_reports::kitty);
    std::string typed;
    for (auto rest = terminal::bytes_of(bytes); !rest.empty();) {
        terminal::decoded unit = terminal::decode(rest, false, setup);
        std::size_t length = std::max<std::size_t>(terminal::length_of(unit), 1);
        typed += terminal::text_typed_by(unit, rest.first(length), setup);
        rest = rest.subspan(length);
    }
    return typed;
}

// A key typed ahead with the key reports on is what the terminal sends for
// it in its plain mode, as its own recordings without them say: Ctrl with
// a letter the control character the line mode acts on, Caps Lock the
// capital, Alt an Escape before the key, an arrow its sequence. Keys the
// terminal takes for itself in either, or sends nothing for without its
// reports, are left out, and so are those where the plain recording is of
// another setting than the wait's, or the reports leave something out.
TEST(recorded, key_reports_type_what_the_terminal_sends_in_its_plain_mode)
{
    struct {
        const char* with_reports;
        const char* plain;
        terminal::key_reports reports;
        // Why a key's plain bytes are not the ones to give.
        const char* (*left_out)(const recorded_key& plain);
    } terminals[] = {
        {"kitty_protocol/kitty.keys", "kitty.keys", terminal::key_reports::kitty,
         [](const recorded_key& plain) -> const char* {
             // Pause, with no row in the table, is passed over.
             return plain.keys == "Pause" ? "no key of the table" : nullptr;
         }},
        {"kitty_protocol/foot.keys", "foot.keys", terminal::key_reports::kitty,
         [](const recorded_key& plain) -> const char* {
             // foot's plain mode sends some modified keys in xterm's CSI 27
             // form, and Caps Lock with Shift a capital where the others
             // type the small letter; its Num Lock was not held.
             if (plain.bytes.starts_with("\x1b[27;"))
                 return "modified keys of foot's own";
             if (plain.keys.starts_with("Caps_Lock shift") || plain.keys.starts_with("Num_Lock"))
                 return "foot's own";
             return nullptr;
         }},
        {"modified_keys/xterm.keys", "xterm.keys", terminal::key_reports::modified_keys,
         [](const recorded_key& plain) -> const char* {
             // Recorded with meta sending an eight-bit character, which the
             // wait switches to an Escape before the key; and
             // modifyOtherKeys does not report Caps Lock.
             if (plain.keys.starts_with("alt+"))
                 return "meta sends escape in the wait";
             return plain.keys.starts_with("Caps_Lock shift") ? "no Caps Lock in modified keys" : nullptr;
         }},
    };
    for (const auto& t : terminals) {
        std::map<std::string, recorded_key> plain;
        for (const recorded_key& k : read_fixture(std::filesystem::path(KEY_FIXTURES) / t.plain))
            plain[k.keys] = k;
        int compared = 0;
        for (const recorded_key& k : read_fixture(std::filesystem::path(KEY_FIXTURES) / t.with_reports)) {
            auto found = plain.find(k.keys);
            if (found == plain.end() || k.taken() || found->second.taken() || found->second.bytes.empty() ||
                t.left_out(found->second))
                continue;
            compared++;
            EXPECT_EQ(found->second.bytes, typed_by_reports(k.bytes, t.reports)) << t.with_reports << ": " << k.keys;
        }
        EXPECT_GT(compared, 100) << t.with_reports;
    }
}

}  // namespace
