#pragma once
// The running shells behind the panes: one LiveTerminal per pane of every
// workspace that is not parked, started, stopped and asked for its working
// folder on behalf of the application state.

#include "model/store_data.h"
#include "shell/pane_cwds.h"
#include "shell/shell_program.h"
#include "shell/spawn_shell.h"
#include "state/settings_changes.h"
#include "state/shell_host.h"
#include "state/shell_life.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvid {

class AppState;
class TerminalView;

// The shell of one pane as the host keeps it: what it is now, and what the pane says
// about it.
struct PaneShell {
    ShellPhase phase = ShellPhase::Running;
    // Held: how the shell ended (or why it could not start again). Failed, Refused: what
    // the pane's body shows instead of a terminal.
    std::string line;
    // When the Shell setting could not be used and another shell runs: the line that says so.
    std::string fallback;
    // Refused: the reason said on stderr, said again only when it changes.
    std::string said;
};

class LiveTerminals : public QObject, public ShellHost, public LiveTerminalViews {
public:
    // Builds the terminal configuration of a new shell from the terminal settings.
    using ConfigFactory = std::function<TerminalConfig(const TerminalSettings&)>;

    // `state_dir` is handed to the shells for their integration state. Without a
    // factory the configuration comes from the settings and the current theme.
    LiveTerminals(QString state_dir, ConfigFactory make_config = {}, QObject* parent = nullptr);
    // Kills whatever still runs.
    ~LiveTerminals() override;

    void start_missing_shells(AppState& state) override;
    void kill_shells(const std::vector<std::string>& pane_ids) override;
    bool has_shell(const std::string& pane_id) const override;
    void refresh_pane_cwds(AppState& state) override;
    void shell_ended(AppState& state, const std::string& pane_id) override;
    bool restart_shell(AppState& state, const std::string& pane_id) override;
    bool retry_shell(AppState& state, const std::string& pane_id) override;
    void start_idle_shells(AppState& state) override;

    // Every running shell at once; nothing is left running.
    void kill_all();

    std::vector<TerminalView*> live_terminal_views() override;

    // The terminal view of a pane, or null when it has no running shell.
    TerminalView* view(const std::string& pane_id) const;
    const std::map<std::string, LiveTerminal>& terminals() const { return terminals_; }

    // Shells that never reported a folder, with their process ids.
    std::vector<PanePid> running_shell_pids() const;
    // The folder each shell last reported itself.
    std::vector<PaneFolder> reported_pane_folders() const;

    // The state of a pane's shell; null for a pane the host knows nothing of.
    const PaneShell* shell(const std::string& pane_id) const;
    // Panes that got no shell (too few file descriptors were left, or the start
    // failed), with what their body says instead.
    std::map<std::string, std::string> pane_notices() const;
    // What one pane's body says instead of a terminal; null while it has none to say.
    const std::string* pane_notice(const std::string& pane_id) const;
    // Panes whose shell runs in place of the one the Shell setting names, with the line
    // that says why.
    std::map<std::string, std::string> shell_fallbacks() const;

    // The folder a new shell of the pane starts in.
    static QString start_dir(const AppState& state, const Workspace& workspace, const std::string& pane_id);

private:
    // The shell a batch of starts runs, chosen once from the `shell` setting and korvid's
    // environment (`own`); says once on stderr, not once per pane, when the setting was refused.
    ShellChoice choose_and_report_shell(const TerminalSettings& settings, const Environment& own);
    // Starts the shells of these panes (pane id, start folder); each pane that gets
    // none keeps a notice saying why.
    void start_shells(AppState& state, const std::vector<std::pair<std::string, QString>>& work);
    // Starts `shell` for one pane: refused (with the reason) when it would leave too few
    // descriptors free; its exit action and input watch are in place.
    Result<LiveTerminal> start_shell(AppState& state, const std::string& pane_id, const QString& folder,
                                     const QString& shell, const TerminalSettings& settings,
                                     const TerminalConfig& config, const Environment& own, bool* refused);
    // Acts on the end of the pane's shell once it has been reaped (looking again later,
    // `tries_left` times more, while it has not).
    void await_end(const QPointer<AppState>& state, const std::string& pane_id, TerminalView* view,
                   int tries_left);
    // Holds the pane's ended shell: its terminal stays with the ended line, and Enter
    // in it starts a new shell.
    void hold(AppState& state, const std::string& pane_id, TerminalView& view, std::optional<int> status);
    // A pane that could not start for lack of descriptors: one line on stderr the
    // first time, and the notice its body shows.
    void note_refusal(const std::string& pane_id, const std::string& reason);
    // A pane whose shell could not start: one line on stderr for every attempt, and
    // the notice its body shows until a start works.
    void note_failure(const std::string& pane_id, const Error& error);
    // The workspace that holds the pane, when it is not parked.
    static const Workspace* running_workspace_of(const AppState& state, const std::string& pane_id);
    TerminalConfig config_for(const TerminalSettings& settings) const;

    QString state_dir_;
    ConfigFactory make_config_;
    std::string reported_refusal_;  // the last refusal said on stderr
    // Every pane's shell, whatever its phase: the one place that says what it is.
    std::map<std::string, PaneShell> shells_;
    // The terminals of the panes whose shell runs, is ending or is held.
    std::map<std::string, LiveTerminal> terminals_;
};

// The live terminals of the application state (its shell host), if it has them.
LiveTerminals* live_terminals_of(const AppState& state);

// The folder a pane header shows: its remembered folder, else its workspace's folder,
// each only when it is an existing directory.
std::optional<std::string> pane_folder(const AppState& state, const std::string& pane_id);

}  // namespace korvid
