#pragma once
// The running shells behind the panes: one LiveTerminal per pane of every
// workspace that is not parked, started, stopped and asked for its working
// folder on behalf of the application state.

#include "model/store_data.h"
#include "shell/pane_cwds.h"
#include "shell/spawn_shell.h"
#include "state/settings_changes.h"
#include "state/shell_host.h"

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace korvid {

class AppState;
class TerminalView;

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
    bool hold_ended_shell(AppState& state, const std::string& pane_id) override;
    bool restart_shell(AppState& state, const std::string& pane_id) override;
    bool retry_shell(AppState& state, const std::string& pane_id) override;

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

    // Panes that got no shell (too few file descriptors were left, or the start
    // failed), with what their body says instead.
    const std::map<std::string, std::string>& pane_notices() const { return notices_; }

    // Where lines for the user go (stderr unless replaced, for tests).
    void set_notice_sink(std::function<void(const std::string&)> sink) { notice_sink_ = std::move(sink); }

    // The folder a new shell of the pane starts in.
    static QString start_dir(const AppState& state, const Workspace& workspace, const std::string& pane_id);

private:
    // Says once, not once per pane, that the `shell` setting was refused.
    void report_shell_refusal(const TerminalSettings& settings);
    // Starts the shells of these panes (pane id, start folder); each pane that gets
    // none keeps a notice saying why.
    void start_shells(AppState& state, const std::vector<std::pair<std::string, QString>>& work);
    // Starts the shell of one pane: refused (with the reason) when it would leave
    // too few descriptors free; its exit action and input watch are in place.
    Result<LiveTerminal> start_shell(AppState& state, const std::string& pane_id, const QString& folder,
                                     const TerminalSettings& settings, const TerminalConfig& config,
                                     bool* refused);
    // Shows how the pane's ended shell ended, once it has been reaped (looking again
    // later, `tries_left` times more, while it has not).
    void show_ended_line(const std::string& pane_id, TerminalView* view, int tries_left);
    // A pane that could not start for lack of descriptors: one line on stderr the
    // first time, and the notice its body shows.
    void note_refusal(const std::string& pane_id, const std::string& reason);
    // A pane whose shell could not start: one line on stderr for every attempt, and
    // the notice its body shows until a start works.
    void note_failure(const std::string& pane_id, const Error& error);

    QString state_dir_;
    ConfigFactory make_config_;
    std::function<void(const std::string&)> notice_sink_;
    std::string reported_refusal_;  // the last refusal said
    std::map<std::string, LiveTerminal> terminals_;
    std::map<std::string, std::string> refusals_;  // pane id -> the reason said on stderr
    std::map<std::string, std::string> notices_;   // pane id -> what its body shows
};

// The live terminals of the application state (its shell host), if it has them.
LiveTerminals* live_terminals_of(const AppState& state);

// The folder a pane header shows: its remembered folder, else its workspace's folder,
// each only when it is an existing directory.
std::optional<std::string> pane_folder(const AppState& state, const std::string& pane_id);

}  // namespace korvid
