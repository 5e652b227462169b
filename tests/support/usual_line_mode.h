#pragma once

#include "terminal/keys/typed_ahead/line_discipline.h"

namespace testing_support {

// A terminal's usual line mode, as a pseudo-terminal starts: Enter as a line
// end, echo, DEL erasing, Ctrl+W, Ctrl+U, Ctrl+D, Ctrl+V and Ctrl+R, the
// signal and flow-control characters; UTF-8 characters erased whole when
// `utf8`.
inline terminal::line_discipline usual_line_mode(bool utf8 = false)
{
    terminal::line_discipline d;
    d.editing = d.echo = d.echo_erase = d.echo_kill = d.echo_kill_erase = true;
    d.signals = d.extensions = d.cr_to_nl = d.flow_control = true;
    d.utf8 = utf8;
    d.erase = 0x7f;
    d.word_erase = 0x17;
    d.kill = 0x15;
    d.end_of_file = 0x04;
    d.literal_next = 0x16;
    d.reprint = 0x12;
    d.interrupt = 0x03;
    d.quit = 0x1c;
    d.suspend = 0x1a;
    d.start = 0x11;
    d.stop = 0x13;
    return d;
}

}  // namespace testing_support
