#pragma once

// A double as printf's %g writes it: the general format with six
// significant digits (1500, 146.51, 123457, 1.23457e+06, 1e-05, -0, inf,
// -nan). Writes at most 16 bytes at `to` and returns their end.
namespace terminal {

char* format_general(char* to, double value);

}  // namespace terminal
