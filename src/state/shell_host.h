#pragma once
// The running shells behind the panes, as the application state sees them.
// The state decides when shells start and stop; the host owns the terminals
// and processes and does the starting, killing and folder reading.

#include <string>
#include <vector>

namespace korvid {

class AppState;

class ShellHost {
public:
    virtual ~ShellHost() = default;

    // Starts a shell for every pane of every workspace that is not parked and
    // has none yet. Neither notifies nor saves.
    virtual void start_missing_shells(AppState& state) = 0;
    // Kills the shells of these panes and drops their terminals; panes without
    // a shell are passed over, and a failure to kill is ignored.
    virtual void kill_shells(const std::vector<std::string>& pane_ids) = 0;
    // Whether the pane has a running shell.
    virtual bool has_shell(const std::string& pane_id) const = 0;
    // Brings the state's remembered pane folders up to date from every running
    // shell, now. Neither notifies nor saves.
    virtual void refresh_pane_cwds(AppState& state) = 0;
    // The pane's shell has ended by itself: once it is known how, the pane closes or its
    // terminal is held with the last output (decide_shell_end). Closes at once here.
    virtual void shell_ended(AppState& state, const std::string& pane_id);
    // Tries once more to start the shell of a pane that has none (its start failed or
    // was refused); true when it runs now.
    virtual bool retry_shell(AppState& state, const std::string& pane_id) {
        start_missing_shells(state);
        return has_shell(pane_id);
    }
    // Starts a new shell for a pane whose ended shell is held; true when it started. A
    // pane whose shell runs (started again already) is left alone.
    virtual bool restart_shell(AppState& state, const std::string& pane_id) {
        (void)state;
        (void)pane_id;
        return false;
    }
    // Starts every pane's shell that does not run: the missing ones, the ones that could
    // not start and the held ones (a new Shell setting may mend them all).
    virtual void start_idle_shells(AppState& state) { start_missing_shells(state); }
};

}  // namespace korvid
