#pragma once
// The one application state: everything the main windows show and everything
// that is saved. Views read it directly and change it only through the
// operations below, on the UI thread.
//
// Conventions: changes of saved data notify and schedule the debounced save
// (schedule_save); changes of UI modes notify and are never saved; storing a
// window rectangle saves without notifying. An id that matches nothing makes
// an operation do nothing, though some still notify and save (noted below).

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/entity.h"
#include "core/task.h"
#include "model/store_data.h"
#include "model/store_file.h"
#include "state/shell_host.h"
#include "state/ui_modes.h"
#include "state/update_state.h"

namespace korvid {

class ResourceFeed;

class AppState : public Entity {
    Q_OBJECT
public:
    static constexpr std::size_t kNameMaxChars = korvid::kMaxNameChars;
    static constexpr std::size_t kNoteMaxChars = korvid::kMaxNoteChars;
    static constexpr double kMinSplit = 0.2, kMaxSplit = 0.8;

    // Takes over a loaded store (saving into `state_dir`); when it holds no
    // workspace, makes "Workspace 1" in window "main" with one cyan pane. Then
    // resolves each window's active workspace and asks for focus on the active
    // pane of "main". Shells are started by ensure_terminals() once a shell
    // host is set.
    AppState(LoadedStore loaded, std::filesystem::path state_dir, QObject* parent = nullptr);
    // The same over the user's store (load_store() in state_dir()).
    explicit AppState(QObject* parent = nullptr);
    ~AppState() override;

    // ---- fields ----
    std::optional<EditTarget> editing;
    std::optional<Popover> popover;
    StoreData store;
    std::string current_window = "main";
    std::vector<std::string> open_windows{"main"};
    std::string popover_window;
    std::string editing_window;
    std::optional<UpdateInfo> pending_update;
    std::optional<std::string> focus_request;  // pane id
    UpdateStatus update_status;
    Task save_task;
    Task poll_task;
    std::map<std::string, bool> settings_open;  // window id -> settings page shown
    std::set<std::string> sidebar_hidden;       // window ids
    ResourceFeed* resources = nullptr;          // owned elsewhere; lives for the whole run
    std::map<PopOutKind, QPointer<QWidget>> popouts;
    bool quitting = false;
    bool parked_expanded = false;
    bool confirm_reset = false;
    std::uint8_t settings_section = 0;

    // The host of the running shells; null means no shells are started or killed.
    void set_shell_host(ShellHost* host) { shells_ = host; }
    ShellHost* shell_host() const { return shells_; }

    // ---- windows ----
    // Window ids the workspaces use: "main" first, then the rest in byte order.
    std::vector<std::string> window_ids() const;
    // The smallest "w{n}" (n >= 2) no open main window uses.
    std::string next_window_id() const;
    void register_window(const std::string& window_id);
    // Forgets a closed main window; its workspaces move to the first window
    // still open (unless quitting). Returns whether a main window remains.
    bool window_closed(const std::string& window_id);
    void remember_bounds(bool is_pop_out, const std::string& key, const WindowBounds& bounds);
    std::optional<std::string> active_workspace_id(const std::string& window_id) const;
    void fix_active_workspaces();

    // ---- UI modes: notify, never save ----
    void begin_edit(EditTarget target);
    void toggle_popover(Popover popover);
    void open_popover(Popover popover);
    // Closes any popover; notifies only when one was open.
    void close_popover();
    void end_edit(bool refocus);
    void toggle_sidebar();
    // Flips the settings page of the current window.
    void toggle_settings();

    // ---- saving ----
    // Notifies, then (re)starts the debounced save.
    void schedule_save();
    // Writes the store now.
    void save();
    // Like schedule_save() without the notify, for changes nothing shows.
    void schedule_save_quietly();
    // Why nothing is saved this run (a store korvid must not write over), when so.
    const std::optional<SaveBlock>& save_block() const { return saver_.block(); }
    // Why the last save failed, while saves fail; a save whose outcome differs from
    // the one before notifies, so every window shows or drops its notice.
    const std::optional<SaveFailure>& save_failure() const { return saver_.failure(); }
    // The damaged store start-up moved aside, until the user closes its notice.
    const std::optional<MovedAside>& moved_aside() const { return moved_aside_; }
    // Closes that notice in every window. Notifies; nothing is saved.
    void dismiss_moved_aside();

    // ---- workspaces and panes ----
    Workspace* workspace_mut(const std::string& workspace_id);
    Pane* pane_mut(const std::string& pane_id);
    const Workspace* find_workspace(const std::string& workspace_id) const;
    const std::vector<Workspace>& workspaces() const;

    void new_workspace();
    void new_workspace_in_window(const std::string& window_id);
    void delete_workspace(const std::string& workspace_id);
    void rename_workspace(const std::string& workspace_id, const std::string& text);
    void select_workspace(const std::string& workspace_id);
    void set_workspace_folder(const std::string& workspace_id, const std::string& folder);
    void move_workspace_to_window(const std::string& workspace_id, const std::string& window_id);
    // Moves the workspace to a newly registered window and returns its id.
    std::string move_workspace_to_new_window(const std::string& workspace_id);
    void set_parked(const std::string& workspace_id, bool parked);
    void set_split(const std::string& workspace_id, double ratio);
    void clear_split(const std::string& workspace_id);
    // Closes the popover, then sets the layout and clears the split.
    void set_layout(const std::string& workspace_id, LayoutKind layout);

    void new_terminal();
    void close_pane(const std::string& pane_id);
    // The pane's shell ended by itself: once it is known how, the pane closes or is held
    // with the shell's last output (decide_shell_end, state/shell_life.h).
    void pane_exited(const std::string& pane_id);
    // Enter in a pane whose ended shell is held: a new shell in the pane's folder,
    // which takes the pane's place and focus (terminal_replaced). Nothing happens when
    // the pane's shell runs. Notifies; nothing is saved.
    void restart_shell(const std::string& pane_id);
    // Enter in a pane whose shell could not start: tries that pane's shell again. The
    // pane keeps the focus, with the new shell when it started (terminal_replaced).
    // Notifies; nothing is saved.
    void retry_shell(const std::string& pane_id);
    void set_active_pane(const std::string& pane_id);
    void focus_pane(const std::string& pane_id);
    void swap_panes(const std::string& pane_a, const std::string& pane_b);
    void move_pane(const std::string& pane_id, const std::string& workspace_id);
    void rename_pane(const std::string& pane_id, const std::string& text);
    void set_pane_note(const std::string& pane_id, const std::string& text);
    void set_pane_color(const std::string& pane_id, std::optional<PaneColor> color);

    // Starts the missing shells through the host.
    void ensure_terminals();
    // Starts every shell that does not run through the host: the missing ones, the ones
    // that could not start, the held ones.
    void start_idle_shells();
    // Updates the remembered folders of every running shell through the host.
    void refresh_pane_cwds();

    // ---- updates (state/update_ops.cpp) ----
    // Starts a check unless one runs or a download runs: the status becomes
    // Checking and notifies. A failure shows as Failed only when the user asked.
    void check_for_updates(bool user_asked);
    // Downloads and installs the pending update when running as an AppImage
    // (status Downloading, then quits on success); otherwise opens the
    // product's web page when the build has one. Does nothing without a pending
    // update or while an install runs.
    void install_update();
    // What install_update does with an offered update in this run.
    UpdateRoute update_route() const;
    // The banner's Later and Dismiss: Available or Failed becomes Idle.
    void dismiss_update();
    // Results of the update tasks, applied on the UI thread.
    void apply_update_check(UpdateCheckResult result, bool user_asked);
    void apply_download_progress(std::uint8_t percent);
    void apply_install_result(Status result);
    // One tick of the scheduler: a check that shows no failure, when the
    // automatic check setting is on at that moment.
    void run_scheduled_update_check();
    // Starts the scheduler: a tick after `first_ms`, then one every `period_ms`
    // for as long as the state lives. Starting it again restarts it.
    void start_update_scheduler(int first_ms = kFirstUpdateCheckMs, int period_ms = kUpdateCheckPeriodMs);
    // True while a download-and-install job runs.
    bool update_install_running() const { return updates_.install_running; }
    // Where the update operations reach outside the state; tests replace them.
    UpdateHooks update_hooks;

    // Answers of the folder prompts, applied when they arrive.
    void apply_workspace_folder_choice(const std::string& workspace_id, const std::string& folder);
    void apply_start_folder_choice(const std::string& folder);

signals:
    // A new terminal of the pane took the place of what it showed (a held shell, or the
    // notice of one that could not start): the window that shows the pane puts it there
    // now, before the keys queued behind the Enter that started it are handled.
    void terminal_replaced(const std::string& pane_id);

private:
    PersistedWorkspaces& persisted();
    void kill_shells_of(const Workspace& workspace);
    // Asks for focus on the active pane of the window's active workspace, if any.
    void request_focus_on_active_pane(const std::string& window_id);

    const CancelFlag& update_cancel_flag();

    StoreSaver saver_;
    std::optional<MovedAside> moved_aside_;
    ShellHost* shells_ = nullptr;
    UpdateTasks updates_;
};

}  // namespace korvid
