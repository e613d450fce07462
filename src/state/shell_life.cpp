/*
 * Turns the wait status of an ended shell into a decision about its pane and into the text that a
 * held pane shows. Both treat a missing status as an end of unknown cause: the pane is held, and
 * the text says just that the shell ended. No state is kept between calls.
 */
#include "state/shell_life.h"

#include <sys/wait.h>

#include <array>
#include <csignal>
#include <utility>

namespace korvid {

EndAction decide_shell_end(const ShellEnd& end) {
    // The optional is tested before it is read, and WEXITSTATUS has a meaning only once WIFEXITED
    // holds.
    const bool clean_exit =
        end.wait_status && WIFEXITED(*end.wait_status) && WEXITSTATUS(*end.wait_status) == 0;
    return clean_exit && end.input_sent ? EndAction::ClosePane : EndAction::Hold;
}

std::string signal_name(int sig) {
    static constexpr std::array<std::pair<int, const char*>, 16> kNames = {{
        {SIGHUP, "SIGHUP"},
        {SIGINT, "SIGINT"},
        {SIGQUIT, "SIGQUIT"},
        {SIGILL, "SIGILL"},
        {SIGTRAP, "SIGTRAP"},
        {SIGABRT, "SIGABRT"},
        {SIGBUS, "SIGBUS"},
        {SIGFPE, "SIGFPE"},
        {SIGKILL, "SIGKILL"},
        {SIGUSR1, "SIGUSR1"},
        {SIGSEGV, "SIGSEGV"},
        {SIGUSR2, "SIGUSR2"},
        {SIGPIPE, "SIGPIPE"},
        {SIGALRM, "SIGALRM"},
        {SIGTERM, "SIGTERM"},
        {SIGXCPU, "SIGXCPU"},
    }};
    for (const auto& [number, name] : kNames) {
        if (number == sig) return name;
    }
    return "signal " + std::to_string(sig);
}

EndedLines ended_shell_lines(std::optional<int> wait_status) {
    std::string how = "The shell ended";
    if (wait_status && WIFEXITED(*wait_status))
        how += " with status " + std::to_string(WEXITSTATUS(*wait_status));
    // Replaces the sentence begun above. On Linux a raw status of 256 gives "with status 1", and 9
    // gives "by SIGKILL".
    if (wait_status && WIFSIGNALED(*wait_status))
        how = "The shell was ended by " + signal_name(WTERMSIG(*wait_status));
    // The second text is exactly 20 characters, all that kEndedLastLineMax allows.
    return {how + ". Enter starts it again; Ctrl+Shift+W or the close button closes the pane.",
            "Ended: Enter=restart"};
}

}  // namespace korvid
