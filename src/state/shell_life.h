#pragma once
// The life of a pane's shell, as facts and the rules that act on them: how a shell
// ended, what the user sent it, and what that end does to the pane.
//
// A shell that ends by itself closes its pane only when the user sent it something while
// it ran and it exited with status 0 (`exit` or Ctrl+D after a command that worked).
// Every other end holds the pane with the shell's last output and one line saying how it
// ended: a non-zero status, a death by a signal, an end before any input. Nothing
// restarts by itself, so a failing profile cannot loop.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace korvid {

// What a pane's shell is now.
enum class ShellPhase : uint8_t {
    Running,  // its terminal shows a live shell
    Ending,   // its output has ended; how it ended is not known yet
    Held,     // it ended by itself: the terminal stays with its last output and the ended line
    Failed,   // no shell could be started (the reason is shown in its place)
    Refused,  // no shell was started: too few file descriptors were left
};

// How a shell ended and what the user had sent it.
struct ShellEnd {
    // As waitpid gives it; none when the process could not be reaped.
    std::optional<int> wait_status;
    // Whether any input of the user reached the shell while it ran.
    bool input_sent = false;
};

enum class EndAction : uint8_t { ClosePane, Hold };

// What the end of a pane's shell does to the pane.
EndAction decide_shell_end(const ShellEnd& end);

// The name of a signal ("SIGKILL"), or "signal N" for one without a known name.
std::string signal_name(int sig);

// What a held pane shows below the shell's last output: a line saying how the shell
// ended and how the pane closes, then a last line (where the hidden cursor stays) of at
// most kEndedLastLineMax characters saying that the shell ended and that Enter starts it
// again, which a pane of one row and 20 columns shows whole, whatever its size was
// when the lines were written.
struct EndedLines {
    std::string how;
    std::string last;
};
inline constexpr std::size_t kEndedLastLineMax = 20;
EndedLines ended_shell_lines(std::optional<int> wait_status);

}  // namespace korvid
