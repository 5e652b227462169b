// Named as the system's own header: the pure part of the key wait includes
// no header of the system's (CMakeLists.txt, the keys library).
#error "the keys library includes a header of the system's: conio.h"
