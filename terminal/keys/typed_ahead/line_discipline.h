#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "terminal/output/shown_text.h"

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
    // Those of the BSDs and macOS: a second erase (FreeBSD), the status
    // character, which sends SIGINFO, and the delayed suspend, which stops
    // the program when its read reaches it rather than when it is typed.
    unsigned char erase_2 = 0, status = 0, delayed_suspend = 0;
};

// What the line mode made of keys typed at a prompt.
struct typed_lines {
    // What each read of the terminal gives the line reader, in order; an
    // empty read is the end-of-input key at the start of a line.
    std::vector<std::string> reads;
    // What the terminal shows of them, control characters always in their
    // visible form (shown_text.h) so that keys never act on it.
    std::string echo;
    // The signals the interrupt, quit, suspend, status and delayed suspend
    // characters among them send, in order.
    enum class signal { interrupt, quit, suspend, status };
    std::vector<signal> signals;
};

// Takes keys as the line mode `mode` takes them when they are typed at a
// prompt: the bytes that it already took (`taken`) and bytes that it never
// saw (`type`), in the order they came, each shown as the line mode shows
// it (a character of several bytes once it is whole). What it made of them
// so far is taken a piece at a time, as a reader takes the reads one by
// one; the line being typed stays until it ends, or until `finish` ends it
// as the last read.
class line_editor {
public:
    explicit line_editor(const line_discipline& mode)
        : mode_(mode), charset_(mode.utf8 ? utf8_charset : eight_bit_charset)
    {
    }

    // The line about to be typed begins at `column` of the screen (after
    // its prompt): where an erased tab takes the cursor back to is counted
    // from there, as the line mode counts it from where its line began.
    void begin_at(int column);
    // A line-mode byte, already translated and edited by the line mode: its
    // lines are ends of reads. The line mode keeps its end-of-file
    // character as a zero byte. It showed the byte where it was typed,
    // which may be far from the prompt that reads it: shown again here,
    // unless it was `shown` where it is read.
    void taken(unsigned char byte, bool shown = false);
    // Bytes that arrived in the key mode, as they were sent.
    void type(std::span<const unsigned char> bytes);
    // A read has ended, or a signal character was typed, since the last take.
    bool has_read() const { return !got_.reads.empty(); }
    bool signalled() const { return !got_.signals.empty(); }
    // Part of a line is typed and has not ended.
    bool holds_a_line() const { return !line_.empty(); }
    // What it made of the keys since the last take, the line being typed left
    // to go on.
    typed_lines take();
    // The same, the line being typed ended as a read of its own.
    typed_lines finish();

private:
    void add(unsigned char byte, bool shown = false);
    void show_what_is_whole(bool more_may_come, bool shown = false);
    void show(std::span<const unsigned char> character);
    void end_read();
    void erase_character(unsigned char shown);
    void erase_word();
    void kill_line();
    void reprint();
    void echo_alone(unsigned char byte);
    void clear_line();
    bool is(unsigned char byte, unsigned char editing_character) const;
    bool ends_line(unsigned char byte) const;

    line_discipline mode_;
    charset charset_;  // how the terminal reads what is shown
    typed_lines got_;
    std::string line_;  // typed since the last end of a read
    // The bytes of the line shown so far: all but a UTF-8 character still
    // being typed.
    std::size_t shown_ = 0;
    int column_ = 0;               // where the echo has taken the cursor
    std::vector<int> tab_starts_;  // the column each tab of the line began at
    bool literal_next_ = false;
};

}  // namespace terminal
