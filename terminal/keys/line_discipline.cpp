#include "terminal/keys/line_discipline.h"

#include "terminal/bytes.h"
#include "terminal/output/shown_text.h"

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

// A line end echoes as itself; every other control character as ^X.
void echo_byte(std::string& echo, unsigned char byte)
{
    if (byte == '\n')
        echo += '\n';
    else
        append_shown(echo, byte);
}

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

void line_editor::end_read()
{
    got_.reads.push_back(line_);
    line_.clear();
}

void line_editor::taken(unsigned char byte)
{
    if (mode_.editing && byte == 0 && mode_.end_of_file != 0) {
        end_read();
        return;
    }
    line_ += static_cast<char>(byte);
    if (mode_.editing && ends_line(byte))
        end_read();
}

void line_editor::add(unsigned char byte)
{
    line_ += static_cast<char>(byte);
    if (mode_.echo || (byte == '\n' && mode_.echo_newline))
        echo_byte(got_.echo, byte);
}

void line_editor::erase_character(unsigned char shown)
{
    if (line_.empty())
        return;
    unsigned char erased;
    do {
        erased = static_cast<unsigned char>(line_.back());
        line_.pop_back();
    } while (mode_.utf8 && is_continuation(erased) && !line_.empty());
    if (!mode_.echo)
        return;
    if (!mode_.echo_erase) {
        append_shown(got_.echo, shown);
        return;
    }
    for (int columns = shown_as_caret(erased) ? 2 : 1; columns > 0; columns--)
        got_.echo += "\b \b";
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
                line_.clear();
            }
            if (mode_.echo)
                append_shown(got_.echo, byte);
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
            if (mode_.echo)
                append_shown(got_.echo, byte);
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
            append_shown(got_.echo, byte);
            got_.echo += '\n';
            for (unsigned char typed : line_)
                echo_byte(got_.echo, typed);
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
    line_.clear();
    if (!mode_.echo)
        return;
    append_shown(got_.echo, mode_.kill);
    if (mode_.echo_kill)
        got_.echo += '\n';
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
