#include "terminal/input/reply.h"

#include <cstdio>

#include "terminal/input/line_source.h"
#include "terminal/output/output.h"

namespace terminal {

reply refuse(line_source& source, long line, const refusal& why, std::size_t bound)
{
    char said[160];
    if (source.interactive()) {
        source.discard();
        std::snprintf(said, sizeof said, why.advice, bound);
        tell_operator(said);
        return reply::retry;
    }
    std::snprintf(said, sizeof said, why.problem, bound);
    char text[256];
    std::snprintf(text, sizeof text, "%s: linha %ld: %s; a entrada termina aqui.", program_name, line, said);
    tell_operator(text);
    source.end();
    return reply::refused;
}

}  // namespace terminal
