#pragma once

#include <csignal>
#include <string>
#include <unistd.h>
#include <vector>

namespace testing_support {

// In a forked child: every signal at its default action and none blocked,
// as an interactive shell starts a command, whatever the tests were started
// with (the ignored SIGINT and SIGQUIT of a job a script put in the
// background, under make).
inline void with_signals_at_their_defaults()
{
    for (int sig = 1; sig < NSIG; sig++)
        if (sig != SIGKILL && sig != SIGSTOP)
            ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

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
