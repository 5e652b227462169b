#pragma once

#include <string>
#include <unistd.h>
#include <vector>

namespace testing_support {

// In a forked child: runs `words` (found on PATH), or ends the child with
// status 127, as a shell does for a command it cannot run.
[[noreturn]] inline void exec_words(std::vector<std::string> words)
{
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

}  // namespace testing_support
