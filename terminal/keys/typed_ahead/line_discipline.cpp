#include "terminal/keys/typed_ahead/line_discipline.h"

#include "terminal/bytes.h"

namespace terminal {

namespace {

bool is_continuation(unsigned char byte)
{
    return (byte & 0xc0) == 0x80;
}

// What a word erase takes, as the line mode's character classes have it:
// letters, digits and the underscore, and the Latin-1 letters among the
// bytes of 192 and above (UTF-8 characters go by their first byte, which
// is one of those for accented letters).
bool in_word(unsigned char byte)
{
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           byte == '_' || (byte >= 0xc0 && byte != 0xd7 && byte != 0xf7);
}

constexpr int tab_width = 8;

}  // namespace

bool line_editor::is(unsigned char byte, unsigned char editing_character) const
{
    // A switched-off character is 0, which must not match a NUL.
    return editing_character != 0 && byte == editing_character;
}

// A line end, or one of the mode's characters that end a read as one does.
bool line_editor::ends_line(unsigned char byte) const
{
    return byte == '\n' || is(byte, mode_.end_of_line) || (mode_.extensions && is(byte, mode_.end_of_line_2));
}

void line_editor::begin_at(int column)
{
    if (!holds_a_line())
        column_ = column;
}

// One character of the line on the screen: a line end as itself, a tab as
// itself up to the next tab stop, anything else in its shown form.
void line_editor::show(std::span<const unsigned char> character)
{
    if (character.size() == 1 && character[0] == '\n') {
        got_.echo += '\n';
        column_ = 0;
    } else if (character.size() == 1 && character[0] == '\t') {
        got_.echo += '\t';
        tab_starts_.push_back(column_);
        column_ = (column_ / tab_width + 1) * tab_width;
    } else {
        append_shown_character(got_.echo, character, charset_);
        column_ += shown_columns(character, charset_);
    }
}

// Shows the line's characters that are whole; without `more_may_come` the
// start of one cut short too, as the bytes it is. Those the terminal
// already `shown` take their columns all the same.
void line_editor::show_what_is_whole(bool more_may_come, bool shown)
{
    if (!mode_.echo) {
        shown_ = line_.size();
        return;
    }
    auto line = bytes_of(line_);
    std::size_t echoed = got_.echo.size();
    while (shown_ < line.size()) {
        std::size_t length = character_length(line.subspan(shown_), charset_, more_may_come);
        if (length == 0)
            break;
        show(line.subspan(shown_, length));
        shown_ += length;
    }
    if (shown)
        got_.echo.resize(echoed);
}

void line_editor::end_read()
{
    show_what_is_whole(false);
    got_.reads.push_back(line_);
    line_.clear();
    shown_ = 0;
    tab_starts_.clear();
}

void line_editor::taken(unsigned char byte, bool shown)
{
    if (mode_.editing && byte == 0 && mode_.end_of_file != 0) {
        end_read();
        return;
    }
    add(byte, shown);
    if (mode_.editing && ends_line(byte))
        end_read();
}

void line_editor::add(unsigned char byte, bool shown)
{
    line_ += static_cast<char>(byte);
    show_what_is_whole(true, shown);
    if (!mode_.echo && byte == '\n' && mode_.echo_newline)
        got_.echo += '\n';
}

// The last character goes: a whole UTF-8 one with utf8, as the line mode
// takes it. On the screen the cursor goes back over the columns it took,
// to where a tab began for a tab, and with the erase echoed the character
// is blanked out; without it the erase is shown. A character still being
// typed was never shown, and takes nothing off the screen.
void line_editor::erase_character(unsigned char shown)
{
    if (line_.empty())
        return;
    std::size_t start = line_.size() - 1;
    while (mode_.utf8 && start > 0 && is_continuation(static_cast<unsigned char>(line_[start])))
        start--;
    auto line = bytes_of(line_);
    if (mode_.echo && !mode_.echo_erase) {
        echo_alone(shown);
    } else if (mode_.echo && shown_ > start) {
        bool tab = line_[start] == '\t';
        int back = 0;
        if (tab) {
            back = column_ - tab_starts_.back();
            tab_starts_.pop_back();
        }
        for (auto rest = line.subspan(start + (tab ? 1 : 0), shown_ - start - (tab ? 1 : 0)); !rest.empty();) {
            std::size_t length = character_length(rest, charset_, false);
            back += shown_columns(rest.first(length), charset_);
            rest = rest.subspan(length);
        }
        for (int column = 0; column < back; column++)
            got_.echo += tab ? "\b" : "\b \b";
        column_ -= back;
    }
    line_.erase(start);
    shown_ = std::min(shown_, start);
}

// As the line mode does it: first what is not a word, then the word.
void line_editor::erase_word()
{
    bool in_the_word = false;
    while (!line_.empty()) {
        std::size_t start = line_.size() - 1;
        while (mode_.utf8 && start > 0 && is_continuation(static_cast<unsigned char>(line_[start])))
            start--;
        bool word = in_word(static_cast<unsigned char>(line_[start]));
        if (word)
            in_the_word = true;
        else if (in_the_word)
            return;
        erase_character(mode_.erase);
    }
}

// The line is shown again on a line of its own.
void line_editor::reprint()
{
    echo_alone(mode_.reprint);
    got_.echo += '\n';
    column_ = 0;
    tab_starts_.clear();
    shown_ = 0;
    show_what_is_whole(true);
}

// A character the line mode shows as it acts on it, without its being read.
void line_editor::echo_alone(unsigned char byte)
{
    if (!mode_.echo)
        return;
    std::string character(1, static_cast<char>(byte));
    show(bytes_of(character));
}

void line_editor::clear_line()
{
    line_.clear();
    shown_ = 0;
    tab_starts_.clear();
}

void line_editor::type(std::span<const unsigned char> bytes)
{
    for (unsigned char byte : bytes) {
        if (mode_.strip)
            byte &= 0x7f;
        if (literal_next_) {
            literal_next_ = false;
            add(byte);
            continue;
        }
        if (mode_.flow_control && (is(byte, mode_.start) || is(byte, mode_.stop)))
            continue;
        if (mode_.signals && (is(byte, mode_.interrupt) || is(byte, mode_.quit) || is(byte, mode_.suspend))) {
            if (!mode_.keep_on_signal) {
                got_.reads.clear();
                clear_line();
            }
            echo_alone(byte);
            got_.signals.push_back(is(byte, mode_.interrupt) ? typed_lines::signal::interrupt
                                   : is(byte, mode_.quit)    ? typed_lines::signal::quit
                                                             : typed_lines::signal::suspend);
            continue;
        }
        // The status character sends SIGINFO and is neither shown nor read;
        // the status line the kernel prints for it is the kernel's own, and
        // not imitated.
        if (mode_.signals && mode_.extensions && is(byte, mode_.status)) {
            got_.signals.push_back(typed_lines::signal::status);
            continue;
        }
        // The delayed suspend is shown as typed and stops the program when a
        // read reaches it, which is when a reader takes these keys: nothing
        // before it is thrown away, and it is not read itself.
        if (mode_.signals && mode_.extensions && is(byte, mode_.delayed_suspend)) {
            echo_alone(byte);
            got_.signals.push_back(typed_lines::signal::suspend);
            continue;
        }
        if (byte == '\r' && mode_.ignore_cr)
            continue;
        if (byte == '\r' && mode_.cr_to_nl)
            byte = '\n';
        else if (byte == '\n' && mode_.nl_to_cr)
            byte = '\r';
        if (!mode_.editing) {
            add(byte);
            continue;
        }

        if (is(byte, mode_.erase) || is(byte, mode_.erase_2)) {
            erase_character(byte);
        } else if (is(byte, mode_.kill)) {
            kill_line();
        } else if (mode_.extensions && is(byte, mode_.word_erase)) {
            erase_word();
        } else if (mode_.extensions && is(byte, mode_.literal_next)) {
            literal_next_ = true;
            if (mode_.echo)
                got_.echo += "^\b";
        } else if (mode_.extensions && mode_.echo && is(byte, mode_.reprint)) {
            reprint();
        } else if (is(byte, mode_.end_of_file)) {
            end_read();
        } else {
            add(byte);
            if (ends_line(byte))
                end_read();
        }
    }
}

// The line goes; on the screen too when the mode erases a kill, else the
// kill character is shown, and a new line with ECHOK.
void line_editor::kill_line()
{
    if (mode_.echo && mode_.echo_erase && mode_.echo_kill && mode_.echo_kill_erase) {
        while (!line_.empty())
            erase_character(mode_.erase);
        return;
    }
    clear_line();
    echo_alone(mode_.kill);
    if (mode_.echo && mode_.echo_kill) {
        got_.echo += '\n';
        column_ = 0;
    }
}

typed_lines line_editor::take()
{
    typed_lines taken = std::move(got_);
    got_ = {};
    return taken;
}

typed_lines line_editor::finish()
{
    if (!line_.empty())
        end_read();
    return take();
}

}  // namespace terminal
