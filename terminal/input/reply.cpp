#include "terminal/input/reply.h"

#include <cstdio>

#include "terminal/input/line_source.h"
#include "terminal/output/output.h"

namespace terminal {

reply refuse(line_source& source, long line, const refusal& why)
{
    if (source.interactive()) {
        source.discard();
        tell_operator(why.advice);
        return reply::retry;
    }
    char text[160];
    std::snprintf(text, sizeof text, "payroll: linha %ld: %s; a entrada termina aqui.", line, why.problem);
    tell_operator(text);
    source.end();
    return reply::refused;
}

}  // namespace terminal
