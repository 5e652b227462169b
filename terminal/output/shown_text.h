#pragma once

#include <string>

namespace terminal {

// Bytes that came in from outside (a name from a script, keys typed ahead)
// and are written back to a terminal: a control character other than the
// tab would act on the terminal (ESC begins a sequence that can move the
// cursor, clear the screen, retitle the window or write the clipboard; CR
// overwrites the line), so it is shown as a caret and a letter, as the
// terminal's own echo shows it: ESC as ^[, CR as ^M, DEL as ^?. Bytes of 128
// and above stay, since they are the accented letters.
inline bool shown_as_caret(unsigned char byte)
{
    return (byte < 0x20 && byte != '\t') || byte == 0x7f;
}

inline void append_shown(std::string& text, unsigned char byte)
{
    if (!shown_as_caret(byte)) {
        text += static_cast<char>(byte);
        return;
    }
    text += '^';
    text += static_cast<char>(byte ^ 0x40);
}

}  // namespace terminal
