/*
 * Carries out a refusal: the source decides between advice with a retry and a logged problem that
 * ends the input, and either text has its bound filled in first.
 */
#include "terminal/input/reply.h"

#include <charconv>
#include <cstdio>

#include "terminal/input/line_source.h"
#include "terminal/output/output.h"

namespace terminal {

namespace {

// The text with its {} written as the bound; cut to the buffer's size.
template <std::size_t size>
const char* with_bound(char (&said)[size], const char* text, std::size_t bound)
{
    std::size_t at = 0;
    for (const char* c = text; *c && at + 1 < size; c++) {
        if (c[0] == '{' && c[1] == '}') {
            // When the digits do not fit, to_chars returns the end it was given, so at becomes
            // size - 1, the loop stops and the terminator still has its byte.
            at = static_cast<std::size_t>(std::to_chars(said + at, said + size - 1, bound).ptr - said);
            // Moves onto the '}', which the loop's own step then passes.
            c++;
        } else {
            said[at++] = *c;
        }
    }
    said[at] = '\0';
    return said;
}

}  // namespace

reply refuse(line_source& source, long line, const refusal& why, std::size_t bound)
{
    char said[160];
    if (source.interactive()) {
        source.discard();
        tell_operator(with_bound(said, why.advice, bound));
        return reply::retry;
    }
    char text[256];
    std::snprintf(text, sizeof text, "linha %ld: %s; a entrada termina aqui.", line, with_bound(said, why.problem, bound));
    tell_as_the_program(text);
    source.end();
    return reply::refused;
}

}  // namespace terminal
