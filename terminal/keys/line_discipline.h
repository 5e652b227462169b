#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "terminal/keys/held_bytes.h"
#include "terminal/keys/key_decoder.h"

namespace terminal {

// The terminal's line mode as the key wait found it, in the words of what
// it does with keys typed at a prompt. An editing character of 0 is
// switched off.
struct line_discipline {
    bool editing = false;         // a line at a time, with the editing characters below
    bool echo = false;            // keys are shown as they are typed
    bool echo_erase = false;      // an erase takes the character off the screen too
    bool echo_kill = false;       // a kill is shown as a new line, or
    bool echo_kill_erase = false; // with the erase shown too, takes the line off the screen
    bool echo_newline = false;    // a line end is shown even without the echo
    bool signals = false;         // the interrupt, quit and suspend characters send signals
    bool extensions = false;      // the word erase, literal next and reprint characters work
    bool keep_on_signal = false;  // a signal leaves what was typed before it
    bool cr_to_nl = false;        // Enter's CR is read as a line end
    bool nl_to_cr = false;        // a line feed is read as CR
    bool ignore_cr = false;       // CR is dropped
    bool strip = false;           // bytes lose their eighth bit
    bool flow_control = false;    // the start and stop characters pause output and are not read
    bool utf8 = false;            // an erase takes back a whole UTF-8 character
    unsigned char erase = 0, word_erase = 0, kill = 0, end_of_file = 0, end_of_line = 0, end_of_line_2 = 0,
                  literal_next = 0, reprint = 0, interrupt = 0, quit = 0, suspend = 0, start = 0, stop = 0;
};

// What the line mode made of keys typed at a prompt.
struct typed_lines {
    // What each read of the terminal gives the line reader, in order; an
    // empty read is the end-of-input key at the start of a line.
    std::vector<std::string> reads;
    // What the terminal shows of them, control characters always as ^X so
    // that keys never act on it.
    std::string echo;
    // The signals the interrupt, quit and suspend characters among them
    // send, in order.
    enum class signal { interrupt, quit, suspend };
    std::vector<signal> signals;
};

// Takes keys as the line mode `mode` takes them when they are typed at a
// prompt: the bytes that it already took (`taken`) and bytes that it never
// saw (`type`), in the order they came; the line typed last, unfinished,
// is the last read.
class line_editor {
public:
    explicit line_editor(const line_discipline& mode) : mode_(mode) {}

    // The line-mode bytes, already echoed, translated and edited by the
    // line mode: their lines are ends of reads. The line mode keeps its
    // end-of-file character as a zero byte.
    void taken(std::span<const unsigned char> bytes);
    // Bytes that arrived in the key mode, as they were sent.
    void type(std::span<const unsigned char> bytes);
    // What the terminal is to show of the keys taken since the last call:
    // for an echo written while more keys may still come.
    std::string take_echo() { return std::exchange(got_.echo, {}); }
    typed_lines finish();

private:
    void add(unsigned char byte);
    void end_read();
    void erase_character();
    void erase_word();
    void kill_line();
    bool is(unsigned char byte, unsigned char editing_character) const;
    bool ends_line(unsigned char byte) const;

    line_discipline mode_;
    typed_lines got_;
    std::string line_;  // typed since the last end of a read
    bool literal_next_ = false;
};

// The spare keys: everything held beyond the deciding key, as the line
// mode `mode` takes it typed at the next prompt. The line-mode bytes as it
// took them, the rest as the terminal's plain mode would have sent them
// (key reports as the characters they type, when `key_reports_on`), with
// the terminal's answers among them dropped.
typed_lines take_spare_keys(held_bytes& bytes, bool key_reports_on, const decoder_setup& setup,
                            const line_discipline& mode);
// The same into an editor that may take more of them later, as they come;
// while `more_may_come`, a key or answer cut short at the end stays held
// for its rest.
void type_spare_keys(line_editor& editor, held_bytes& bytes, bool key_reports_on, bool more_may_come,
                     const decoder_setup& setup);

}  // namespace terminal
