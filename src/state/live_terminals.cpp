/*
 * Keeps the shells of the panes in two maps under the same pane id: the terminals, and a record of
 * each shell's phase, which also exists for a pane whose start failed or was refused. New panes
 * come in through start_shells in batches, while restart_shell swaps a new shell into the place of
 * a held one; both go through start_shell. An ending shell moves from Running to Ending in
 * shell_ended, is polled by await_end until it is reaped, and then the pane is closed or its
 * terminal is held. A held terminal stays in the terminal map, so an entry there does not mean
 * that a process is running.
 */
#include "state/live_terminals.h"

#include "shell/descriptors.h"
#include "shell/folders.h"
#include "shell/shell_input_watch.h"
#include "shell/shell_program.h"
#include "state/app_state.h"
#include "state/terminal_settings.h"
#include "terminal-view/widgets/view.h"
#include "theme/global_theme.h"

#include <QPointer>
#include <QTimer>
#include <chrono>
#include <cstdio>

namespace korvid {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// How often, and how many times at most, a pane looks whether its ended shell was
// reaped before it acts on the end without knowing how the shell ended.
constexpr std::chrono::milliseconds kEndedLinePoll{5};
// With the 5 ms poll this makes 200 x 5 ms, so about one second of waiting at least before the end
// is handled without a status.
constexpr int kEndedLineTries = 200;

// What a pane whose shell runs in place of the one the Shell setting names says about it.
std::string fallback_line(const std::optional<std::string>& refusal) {
    // The refusal text comes without a full stop. An empty result means the setting was usable,
    // and shell_fallbacks skips it.
    return refusal ? "Shell setting: " + *refusal + "." : std::string();
}

// Points into the state's own map, so the result must not be kept across a change of that map;
// null when nothing is remembered.
const std::string* remembered_cwd(const AppState& state, const std::string& pane_id) {
    auto it = state.store.pane_cwds.find(pane_id);
    return it == state.store.pane_cwds.end() ? nullptr : &it->second;
}

}  // namespace

LiveTerminals::LiveTerminals(QString state_dir, ConfigFactory make_config, QObject* parent)
    : QObject(parent), state_dir_(std::move(state_dir)), make_config_(std::move(make_config)) {}

LiveTerminals::~LiveTerminals() {
    kill_all();
}

QString LiveTerminals::start_dir(const AppState& state, const Workspace& workspace,
                                 const std::string& pane_id) {
    // Hands over the candidates in the order remembered folder, workspace folder, start folder
    // setting, home. A pane without a remembered folder passes an empty string.
    const std::string* remembered = remembered_cwd(state, pane_id);
    return choose_start_dir(remembered ? qs(*remembered) : QString(), qs(workspace.folder),
                            qs(state.store.settings.terminal.start_directory), home_dir());
}

const Workspace* LiveTerminals::running_workspace_of(const AppState& state, const std::string& pane_id) {
    for (const Workspace& w : state.workspaces()) {
        for (const Pane& p : w.panes) {
            // A pane in a parked workspace gives the same null as an unknown pane, so no caller
            // starts a shell for either.
            if (p.id == pane_id) return w.parked ? nullptr : &w;
        }
    }
    return nullptr;
}

TerminalConfig LiveTerminals::config_for(const TerminalSettings& settings) const {
    // An empty std::function tests false, and calling one would throw, hence the check.
    return make_config_ ? make_config_(settings) : terminal_config_from_settings(settings, current_theme());
}

const PaneShell* LiveTerminals::shell(const std::string& pane_id) const {
    auto it = shells_.find(pane_id);
    return it == shells_.end() ? nullptr : &it->second;
}

std::map<std::string, std::string> LiveTerminals::pane_notices() const {
    std::map<std::string, std::string> out;
    for (const auto& [id, shell] : shells_)
        if (const std::string* line = pane_notice(id)) out.emplace(id, *line);
    return out;
}

const std::string* LiveTerminals::pane_notice(const std::string& pane_id) const {
    const PaneShell* s = shell(pane_id);
    // Held records have a line too, but that one is written into the terminal, which is still
    // there. Only the two phases without a terminal need their text in the pane's body.
    return s && (s->phase == ShellPhase::Failed || s->phase == ShellPhase::Refused) ? &s->line : nullptr;
}

std::map<std::string, std::string> LiveTerminals::shell_fallbacks() const {
    std::map<std::string, std::string> out;
    for (const auto& [id, shell] : shells_) {
        // A held shell is still listed: hold leaves the fallback text alone and the terminal stays
        // in the map.
        if (!shell.fallback.empty() && terminals_.contains(id)) out.emplace(id, shell.fallback);
    }
    return out;
}

void LiveTerminals::start_missing_shells(AppState& state) {
    std::vector<std::pair<std::string, QString>> work;
    for (const Workspace& w : state.workspaces()) {
        if (w.parked) continue;
        for (const Pane& p : w.panes) {
            // A held pane has a terminal and is passed over here; start_idle_shells restarts
            // those. The list is completed before the first shell starts, so starting does not
            // happen inside the walk over the workspaces.
            if (!terminals_.contains(p.id)) work.emplace_back(p.id, start_dir(state, w, p.id));
        }
    }
    start_shells(state, work);
}

void LiveTerminals::start_idle_shells(AppState& state) {
    // The ids are copied first, so the walk over the records is over when restart_shell rewrites
    // them. The held panes are then restarted one by one, and the call after that takes the panes
    // with no terminal, failed and refused ones included.
    std::vector<std::string> held;
    for (const auto& [id, shell] : shells_) {
        if (shell.phase == ShellPhase::Held) held.push_back(id);
    }
    for (const std::string& id : held) restart_shell(state, id);
    start_missing_shells(state);
}

bool LiveTerminals::retry_shell(AppState& state, const std::string& pane_id) {
    // A held pane is turned away here as well, since it has a terminal; its way back is
    // restart_shell.
    if (terminals_.contains(pane_id)) return false;
    const Workspace* w = running_workspace_of(state, pane_id);
    if (!w) return false;
    start_shells(state, {{pane_id, start_dir(state, *w, pane_id)}});
    // start_shells returns nothing, so success is read from the map.
    return terminals_.contains(pane_id);
}

void LiveTerminals::start_shells(AppState& state, const std::vector<std::pair<std::string, QString>>& work) {
    // Leaves before the shell is chosen, so an empty batch prints no refusal of the Shell setting.
    if (work.empty()) return;
    // Copied once, so that every pane of the batch starts from the same settings, configuration
    // and environment.
    const TerminalSettings settings = state.store.settings.terminal;
    const TerminalConfig config = config_for(settings);
    const Environment own = current_environment();
    const ShellChoice shell = choose_and_report_shell(settings, own);
    for (const auto& [pane_id, folder] : work) {
        bool refused = false;
        Result<LiveTerminal> live =
            start_shell(state, pane_id, folder, shell.program, settings, config, own, &refused);
        // A refusal is an error result too, so it has to be sorted out before the general failure
        // below, which would print a line for every attempt.
        if (refused) {
            note_refusal(pane_id, live.error().message());
            continue;
        }
        if (!live) {
            note_failure(pane_id, live.error());
            continue;
        }
        // Replacing the whole record also drops the notice and the remembered reason of earlier
        // attempts.
        shells_[pane_id] = PaneShell{ShellPhase::Running, {}, fallback_line(shell.refusal), {}};
        terminals_.insert_or_assign(pane_id, std::move(live).value());
    }
}

Result<LiveTerminal> LiveTerminals::start_shell(AppState& state, const std::string& pane_id,
                                                const QString& folder, const QString& shell,
                                                const TerminalSettings& settings,
                                                const TerminalConfig& config, const Environment& own,
                                                bool* refused) {
    // Running out of descriptors would take korvid down (its threads need them too):
    // a shell that would eat into the reserve is not started.
    if (std::optional<std::string> refusal = current_descriptor_refusal()) {
        *refused = true;
        // Both this and a failed spawn come back as errors; the flag is what tells them apart.
        // start_shells reads it, while restart_shell treats the two alike.
        return Error(*refusal);
    }
    // The pane's exit action: the shell has ended by itself; what that does to the pane
    // is decided once it is known how.
    auto exit_action = [app = QPointer<AppState>(&state), pane_id] {
        // The action holds its own copy of the id and a guarded pointer, so it does nothing if it
        // fires after the state is gone.
        if (app) app->pane_exited(pane_id);
    };
    Result<LiveTerminal> live =
        spawn_shell(shell, settings, config, folder, state_dir_, std::move(exit_action), own);
    // Installed as soon as the terminal exists: await_end asks the watch whether input was sent,
    // and hold and restart_shell find it again through the view.
    if (live && live->view()) new ShellInputWatch(live->view());
    return live;
}

void LiveTerminals::note_refusal(const std::string& pane_id, const std::string& reason) {
    PaneShell& shell = shells_[pane_id];
    // Must be worked out before the phase is overwritten on the next line. The record is updated
    // in place rather than replaced, so the reason survives: three retries refused for the same
    // reason print one line, and a different reason prints another.
    const bool said = shell.phase == ShellPhase::Refused && shell.said == reason;
    shell.phase = ShellPhase::Refused;
    shell.line = "No shell was started in this pane: " + reason +
                 ". Close other panes, or raise the limit and start korvid again.";
    shell.fallback.clear();
    if (said) return;  // said already; this was a retry
    shell.said = reason;
    std::fprintf(stderr, "could not start a shell for %s: %s\n", pane_id.c_str(), reason.c_str());
}

void LiveTerminals::note_failure(const std::string& pane_id, const Error& error) {
    const std::string why = error.format_chain();
    std::fprintf(stderr, "could not start a shell for %s: %s\n", pane_id.c_str(), why.c_str());
    // The whole record is replaced, which empties the remembered refusal reason. A refusal after a
    // failure is therefore printed again, even with the same words as before.
    shells_[pane_id] = PaneShell{ShellPhase::Failed,
                                 "No shell was started in this pane: " + why +
                                     ". Enter tries again, and so does a change of the Shell setting.",
                                 {},
                                 {}};
}

void LiveTerminals::shell_ended(AppState& state, const std::string& pane_id) {
    auto it = terminals_.find(pane_id);
    // A pane whose terminal was already removed by kill_shells ends here, so a deliberate stop is
    // not handled as an end of its own.
    if (it == terminals_.end()) return;
    PaneShell& shell = shells_[pane_id];
    // Only the first report gets through: it sets Ending, so a second one cannot start another
    // chain of polls.
    if (shell.phase != ShellPhase::Running) return;
    shell.phase = ShellPhase::Ending;
    await_end(QPointer<AppState>(&state), pane_id, it->second.view(), kEndedLineTries);
}

void LiveTerminals::await_end(const QPointer<AppState>& state, const std::string& pane_id, TerminalView* view,
                              int tries_left) {
    auto it = terminals_.find(pane_id);
    // The view serves as the identity of the terminal. If the pane has another one by now, this
    // poll belongs to the old shell and must not touch the new one.
    if (!state || it == terminals_.end() || it->second.view() != view || !view) return;  // gone meanwhile
    // Its output has ended; the process leaves a moment later at most. The end waits for
    // it (to know how it ended) on later turns, not by holding up the window.
    ChildProcess& child = it->second.child();
    // The first look happens at once with 200 tries left and the last with 0, so there are at most
    // 201 looks with 200 waits between them.
    if (!child.try_wait() && tries_left > 0) {
        // The view is the timer's context object, so Qt drops the pending call when the view is
        // destroyed. The lambda copies the id because the caller's string may be gone by then.
        QTimer::singleShot(kEndedLinePoll, view, [this, state, pane_id, view, tries_left] {
            await_end(state, pane_id, view, tries_left - 1);
        });
        return;
    }
    const ShellInputWatch* watch = ShellInputWatch::of(view);
    // The status is empty when the polls ran out before the process was reaped. Without a watch
    // the shell counts as having received no input.
    const ShellEnd end{child.wait_status(), watch && watch->input_sent()};
    if (decide_shell_end(end) == EndAction::ClosePane) {
        // Closing the pane may take its terminal along, so the child and the view are not used
        // after this call.
        state->close_pane(pane_id);
        return;
    }
    hold(*state, pane_id, *view, end.wait_status);
}

void LiveTerminals::hold(AppState& state, const std::string& pane_id, TerminalView& view,
                         std::optional<int> status) {
    PaneShell& shell = shells_[pane_id];
    // Set before Enter is hooked up below, because restart_shell accepts this phase only.
    shell.phase = ShellPhase::Held;
    const EndedLines lines = ended_shell_lines(status);
    shell.line = lines.how;
    if (ShellInputWatch* watch = ShellInputWatch::of(&view)) {
        // Through the state, so that the new shell takes the pane's place and focus.
        watch->hold([app = QPointer<AppState>(&state), pane_id] {
            if (app) app->restart_shell(pane_id);
        });
    }
    show_lines_in_ended_terminal(view, lines.how, lines.last);
    // Comes last, so that whoever reacts finds the record, the Enter action and the text in the
    // terminal already in place.
    state.notify();
}

bool LiveTerminals::restart_shell(AppState& state, const std::string& pane_id) {
    auto it = terminals_.find(pane_id);
    auto shell = shells_.find(pane_id);
    // Only a held shell is started again: a running one (a restart already happened) stays.
    if (it == terminals_.end() || shell == shells_.end() || shell->second.phase != ShellPhase::Held)
        return false;
    // With the pane gone or its workspace parked, nothing is touched and the terminal stays held.
    const Workspace* holder = running_workspace_of(state, pane_id);
    if (!holder) return false;
    const TerminalSettings settings = state.store.settings.terminal;
    const Environment own = current_environment();
    const ShellChoice chosen = choose_and_report_shell(settings, own);
    bool refused = false;
    // The new shell is started completely before the held terminal is changed, so a failed start
    // loses nothing.
    Result<LiveTerminal> live = start_shell(state, pane_id, start_dir(state, *holder, pane_id),
                                            chosen.program, settings, config_for(settings), own, &refused);
    if (!live) {
        // The held terminal stays, saying why; Enter tries again.
        std::fprintf(stderr, "could not start a shell for %s: %s\n", pane_id.c_str(),
                     live.error().format_chain().c_str());
        // The phase stays Held, which is what lets the next Enter in. pane_notice does not report
        // held panes, so the reason is also written into the terminal.
        shell->second.line = "Could not start a shell: " + live.error().format_chain() + ".";
        if (TerminalView* view = it->second.view())
            show_lines_in_ended_terminal(*view, shell->second.line, "Enter: try again");
        return false;
    }
    // Whatever is still addressed to the held terminal goes on to the new one: keys typed
    // right after the Enter reach the new shell in order. The held terminal goes once the
    // window has put the new one in its place (it is neither hidden nor moved here).
    TerminalView* held = it->second.view();
    // Has to come before the release of the old view and before the new terminal is moved into the
    // map, since it needs both views.
    if (ShellInputWatch* watch = ShellInputWatch::of(held)) watch->hand_over(live->view());
    // The polls may have run out with the process still not reaped, so the old child is stopped
    // explicitly before its terminal is overwritten.
    it->second.child().kill();
    // The restart can come from Enter in this very view, so deleting it at once would pull it away
    // under its own event handling. Taking it out of the old terminal keeps the assignment below
    // from destroying it, and deleteLater leaves that to the event loop.
    if (held) it->second.release_view()->deleteLater();
    it->second = std::move(live).value();
    shell->second = PaneShell{ShellPhase::Running, {}, fallback_line(chosen.refusal), {}};
    return true;
}

ShellChoice LiveTerminals::choose_and_report_shell(const TerminalSettings& settings, const Environment& own) {
    ShellChoice choice = choose_shell(QString::fromStdString(settings.shell), utf8_variable(own, "SHELL"));
    // Only the last refusal is remembered, and a usable setting does not clear it. Refusals A, A,
    // B, A print A, B, A; A, then a usable shell, then A again prints A once.
    if (choice.refusal && *choice.refusal != reported_refusal_) {
        reported_refusal_ = *choice.refusal;
        std::fprintf(stderr, "%s\n", choice.refusal->c_str());
    }
    return choice;
}

void LiveTerminals::kill_shells(const std::vector<std::string>& pane_ids) {
    // These point into the terminal map, so its entries may be erased only after the shared kill
    // has returned.
    std::vector<ChildProcess*> children;
    for (const std::string& id : pane_ids) {
        if (auto it = terminals_.find(id); it != terminals_.end()) children.push_back(&it->second.child());
    }
    // Done before the early return, so that failed and refused panes, which have no terminal, lose
    // their records too. Ids the host does not know are harmless.
    for (const std::string& id : pane_ids) shells_.erase(id);
    if (children.empty()) return;
    // All at once: SIGHUP to every shell, then one shared wait.
    ChildProcess::kill_all(children);
    for (const std::string& id : pane_ids) terminals_.erase(id);
}

void LiveTerminals::kill_all() {
    std::vector<std::string> ids;
    // Copies the ids because kill_shells erases from the map being walked. Records of panes
    // without a terminal are not in this list and stay.
    for (const auto& [id, live] : terminals_) ids.push_back(id);
    kill_shells(ids);
}

bool LiveTerminals::has_shell(const std::string& pane_id) const {
    // Also true while the shell is ending or held: it asks for a terminal, not for a live process.
    return terminals_.contains(pane_id);
}

std::vector<TerminalView*> LiveTerminals::live_terminal_views() {
    std::vector<TerminalView*> out;
    // An entry can be null when a terminal has no view; callers have to check.
    for (const auto& [id, live] : terminals_) out.push_back(live.view());
    return out;
}

TerminalView* LiveTerminals::view(const std::string& pane_id) const {
    auto it = terminals_.find(pane_id);
    return it == terminals_.end() ? nullptr : it->second.view();
}

std::vector<PanePid> LiveTerminals::running_shell_pids() const {
    std::vector<PanePid> out;
    for (const auto& [id, live] : terminals_) {
        TerminalView* v = live.view();
        // A shell that reports its folder itself is left to reported_pane_folders, so no pane
        // appears in both lists.
        if (v && v->terminal().cwd()) continue;
        // A reaped shell's id may already belong to another process: never read its folder.
        if (live.child().wait_status()) continue;
        const pid_t pid = live.child().pid();
        if (pid > 0) out.push_back({id, pid});
    }
    return out;
}

std::vector<PaneFolder> LiveTerminals::reported_pane_folders() const {
    std::vector<PaneFolder> out;
    for (const auto& [id, live] : terminals_) {
        TerminalView* v = live.view();
        if (!v) continue;
        if (auto folder = v->terminal().cwd()) out.push_back({id, *folder});
    }
    return out;
}

// Joins the folders read by process id with those the shells reported, and writes the result into
// the remembered folders of the state. The last argument tells the merge which panes have a
// terminal, held ones included.
void LiveTerminals::refresh_pane_cwds(AppState& state) {
    // Reads /proc on this thread: the callers stop the shells right after.
    merge_pane_cwds(state.store.pane_cwds, read_pane_cwds(running_shell_pids()), reported_pane_folders(),
                    [this](const std::string& id) { return terminals_.contains(id); });
}

LiveTerminals* live_terminals_of(const AppState& state) {
    // Null both when the state has no shell host and when the host is of another type.
    return dynamic_cast<LiveTerminals*>(state.shell_host());
}

// Unlike start_dir, this falls back neither to the start folder setting nor to home, and it also
// answers for panes in parked workspaces.
std::optional<std::string> pane_folder(const AppState& state, const std::string& pane_id) {
    const std::string* remembered = remembered_cwd(state, pane_id);
    QString workspace_folder;
    for (const Workspace& w : state.workspaces()) {
        bool holds = false;
        for (const Pane& p : w.panes) holds = holds || p.id == pane_id;
        if (holds) {
            workspace_folder = qs(w.folder);
            break;
        }
    }
    auto folder = choose_pane_folder(remembered ? qs(*remembered) : QString(), workspace_folder);
    // Neither candidate could be used, or the pane is unknown and nothing is remembered for it.
    if (!folder) return std::nullopt;
    return folder->toStdString();
}

}  // namespace korvid
