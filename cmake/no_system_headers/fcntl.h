// Named as the system's own header: the pure libraries (keys, shown_text)
// include no header of the system's (CMakeLists.txt).
#error "a pure library includes a header of the system's: fcntl.h"
