#include "ui/root/root.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <array>
#include <vector>

#include "core/color.h"
#include "resources/resource_feed.h"
#include "state/app_state.h"
#include "state/live_terminals.h"
#include "state/settings_changes.h"
#include "terminal-view/widgets/view.h"
#include "theme/global_theme.h"
#include "ui/glue/glue.h"
#include "ui/panes/pane_widget.h"
#include "ui/panes/panes_view.h"
#include "ui/parts/popover.h"
#include "ui/parts/render.h"
#include "ui/root/main_window.h"
#include "ui/sidebar/sidebar_view.h"
#include "ui/text_input/text_input.h"

namespace korvid {

QString window_title_for(const QString& workspace_name, const QString& terminal_title) {
    const QString trimmed = terminal_title.trimmed();
    if (trimmed.isEmpty()) return workspace_name;
    return workspace_name + QStringLiteral(" \u00b7 ") + trimmed;
}

std::optional<std::string> take_focus_request(AppState& state, const std::string& window_id) {
    if (!state.focus_request) return std::nullopt;
    for (const Workspace& w : state.workspaces()) {
        for (const Pane& p : w.panes) {
            if (p.id != *state.focus_request) continue;
            if (w.window_id != window_id) return std::nullopt;
            return std::exchange(state.focus_request, std::nullopt);
        }
    }
    return std::nullopt;
}

Root::Root(MainWindow* window, std::string window_id, AppState& state)
    : QWidget(window), window_(window), window_id_(std::move(window_id)), state_(&state) {
    setObjectName("root");
    setAutoFillBackground(true);
    // The platform's interface font at 13 px.
    QFont f = QApplication::font();
    f.setPixelSize(13);
    setFont(f);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    sidebar_ = new SidebarView(this);
    sidebar_->set_window_opener([](AppState& s, const std::string& id) { return open_main_window(s, id); });
    row->addWidget(sidebar_);
    // A long workspace list is made over several renders.
    connect(sidebar_, &SidebarView::more_rows, this, [this] { schedule_render(); });
    panes_ = new PanesView(this);
    row->addWidget(panes_, 1);

    // A render run directly (an action's, which hands the keys on at once) has already
    // shown every change made before it: the changed() that follows has nothing new.
    app_state_observer_ = observe(&state, &Entity::changed, this, [this] {
        if (state_ && state_->revision() != rendered_revision_) schedule_render();
    });
    if (state.resources)
        resources_observer_ = observe(state.resources, &Entity::changed, this, [this] { schedule_render(); });
    theme_observer_ = observe_theme(this, [this] { schedule_render(); });
    replaced_observer_ = observe(&state, &AppState::terminal_replaced, this,
                                 [this](const std::string& pane_id) { place_new_terminal(pane_id); });
    focus_observer_ = observe(qApp, &QApplication::focusChanged, this,
                              [this](QWidget* old, QWidget* now) { on_focus_changed(old, now); });
    schedule_render();
}

Root::~Root() {
    delete backdrop_.data();
    // The fields are the root's, wherever the views placed them (the pane editor's panel
    // hands its two back without a parent): delete them here, after their subscriptions.
    std::vector<QPointer<TextInput>> fields;
    if (rename_editor_) {
        rename_editor_->subscription.reset();
        fields.push_back(rename_editor_->input);
    }
    if (pane_editor_) {
        pane_editor_->name_subscription.reset();
        pane_editor_->note_subscription.reset();
        fields.push_back(pane_editor_->name);
        fields.push_back(pane_editor_->note);
    }
    for (auto& [id, f] : settings_inputs_) {
        f.subscription.reset();
        fields.push_back(f.input);
    }
    for (const QPointer<TextInput>& f : fields) delete f.data();
}

namespace {

// The settings page's text fields, in the order the page shows them.
constexpr std::array<const char*, 3> kSettingsTextFields = {"shell", "start_directory", "custom_font"};

std::string settings_text_value(const Settings& settings, const std::string& field_id) {
    if (field_id == "shell") return settings.terminal.shell;
    if (field_id == "start_directory") return settings.terminal.start_directory;
    return settings.terminal.custom_font_family;
}

void drop_field(QPointer<TextInput>& input) {
    // Later: the field may be the one whose event is being handled.
    if (input) {
        input->hide();
        input->deleteLater();
    }
    input = nullptr;
}

}  // namespace

TextInput* Root::rename_input() const {
    return rename_editor_ ? rename_editor_->input.data() : nullptr;
}
TextInput* Root::pane_name_input() const {
    return pane_editor_ ? pane_editor_->name.data() : nullptr;
}
TextInput* Root::pane_note_input() const {
    return pane_editor_ ? pane_editor_->note.data() : nullptr;
}
TextInput* Root::settings_input(const std::string& field_id) const {
    auto it = settings_inputs_.find(field_id);
    return it == settings_inputs_.end() ? nullptr : it->second.input.data();
}

void Root::sync_rename_editor() {
    AppState& s = *state_;
    const bool wanted =
        s.editing && s.editing->kind == EditTarget::Kind::RenameWorkspace && s.editing_window == window_id_;
    if (!wanted) {
        if (rename_editor_) {
            drop_field(rename_editor_->input);
            rename_editor_.reset();
        }
        return;
    }
    if (rename_editor_ && rename_editor_->target == *s.editing && rename_editor_->input) return;
    if (rename_editor_) drop_field(rename_editor_->input);
    const Workspace* w = s.find_workspace(s.editing->id);
    TextInput* input = new_workspace_name_input(w ? w->name : std::string(), this);
    input->hide();
    RenameField field{*s.editing, input, {}};
    field.subscription =
        observe(input, &TextInput::text_event, this, [this](const TextInputEvent& e) { on_rename_event(e); });
    rename_editor_ = std::move(field);
    focus_input_ = input;
}

void Root::on_rename_event(const TextInputEvent& e) {
    std::optional<std::string> text;
    bool refocus = true;
    switch (e.kind) {
        case TextInputEvent::Kind::Submit:
            text = e.text;
            break;
        case TextInputEvent::Kind::Cancel:
            break;
        case TextInputEvent::Kind::Blur:
            text = e.text;
            refocus = false;
            break;
        default:
            return;
    }
    if (!rename_editor_ || !state_) return;  // e.g. the blur that follows Enter
    RenameField taken = std::move(*rename_editor_);
    rename_editor_.reset();
    taken.subscription.reset();
    drop_field(taken.input);
    commit_workspace_rename(*state_, text, taken.target, refocus);
}

void Root::sync_pane_editor() {
    AppState& s = *state_;
    const bool wanted =
        s.editing && s.editing->kind == EditTarget::Kind::EditPane && s.editing_window == window_id_;
    const auto drop = [this] {
        if (!pane_editor_) return;
        pane_editor_->name_subscription.reset();
        pane_editor_->note_subscription.reset();
        drop_field(pane_editor_->name);
        drop_field(pane_editor_->note);
        pane_editor_.reset();
    };
    if (!wanted) {
        drop();
        return;
    }
    const std::string& pane_id = s.editing->id;
    if (pane_editor_ && pane_editor_->pane_id == pane_id && pane_editor_->name && pane_editor_->note) return;
    drop();
    for (const Workspace& w : s.workspaces()) {
        for (std::size_t i = 0; i < w.panes.size(); ++i) {
            const Pane& p = w.panes[i];
            if (p.id != pane_id) continue;
            PaneEditorFields f;
            f.pane_id = pane_id;
            f.name = new_pane_name_input(p.name, i + 1, this);
            f.note = new_pane_note_input(p.note, this);
            f.name->hide();
            f.note->hide();
            f.name_subscription =
                observe(f.name.data(), &TextInput::text_event, this,
                        [this, pane_id](const TextInputEvent& e) { on_pane_editor_event(pane_id, true, e); });
            f.note_subscription = observe(
                f.note.data(), &TextInput::text_event, this,
                [this, pane_id](const TextInputEvent& e) { on_pane_editor_event(pane_id, false, e); });
            focus_input_ = f.name;
            pane_editor_ = std::move(f);
            return;
        }
    }
}

void Root::on_pane_editor_event(const std::string& pane_id, bool name_field, const TextInputEvent& e) {
    if (!state_) return;
    switch (e.kind) {
        case TextInputEvent::Kind::Changed:
            apply_pane_editor_text(*state_, pane_id,
                                   name_field ? PaneEditorField::Name : PaneEditorField::Note, e.text);
            break;
        case TextInputEvent::Kind::Submit:
        case TextInputEvent::Kind::Cancel:
            close_pane_editor(*state_);
            break;
        case TextInputEvent::Kind::Tab:
            if (pane_editor_) {
                TextInput* other = name_field ? pane_editor_->note.data() : pane_editor_->name.data();
                if (other) other->focus();
            }
            break;
        case TextInputEvent::Kind::Blur:
            break;
    }
}

void Root::sync_settings_inputs() {
    AppState& s = *state_;
    auto open = s.settings_open.find(window_id_);
    const bool wanted = open != s.settings_open.end() && open->second && s.settings_section == 1;
    if (!wanted) {
        // A field that had the focus reports its text as it goes (its Blur), which stores it.
        std::map<std::string, SettingsField> gone = std::move(settings_inputs_);
        settings_inputs_.clear();
        for (auto& [id, f] : gone) drop_field(f.input);
        return;
    }
    for (const char* id_text : kSettingsTextFields) {
        const std::string id = id_text;
        const std::string value = settings_text_value(s.store.settings, id);
        auto it = settings_inputs_.find(id);
        if (it != settings_inputs_.end() && it->second.input) {
            TextInput* input = it->second.input;
            // Kept while it shows the value, or while the user is typing in it.
            if (input->content() == value || input->is_focused()) continue;
            drop_field(it->second.input);
            settings_inputs_.erase(it);
        }
        SettingsField f;
        f.input = new_settings_text_input(id, value, this);
        f.input->hide();
        f.subscription = observe(f.input.data(), &TextInput::text_event, this,
                                 [this, id](const TextInputEvent& e) { on_settings_event(id, e); });
        settings_inputs_[id] = std::move(f);
    }
}

void Root::on_settings_event(const std::string& field_id, const TextInputEvent& e) {
    if (!state_) return;
    if (e.kind == TextInputEvent::Kind::Submit || e.kind == TextInputEvent::Kind::Blur)
        set_text_setting(*state_, field_id, e.text);
}

void Root::sync_backdrop() {
    const bool wanted = snapshot_.popover.has_value() || snapshot_.pane_editor.has_value();
    if (wanted && !backdrop_ && state_) {
        backdrop_ = backdrop(*state_, window());
    } else if (!wanted && backdrop_) {
        backdrop_->deleteLater();
        backdrop_ = nullptr;
    }
}

void Root::schedule_render() {
    if (render_pending_) return;
    render_pending_ = true;
    // A render run directly in the meantime (an action's, which hands the keys on at
    // once) has already taken in the change: the queued one then has nothing to do.
    const auto render_if_pending = [this] {
        if (render_pending_) render();
    };
    QMetaObject::invokeMethod(this, render_if_pending, Qt::QueuedConnection);
}

TerminalView* Root::view_of(const std::string& pane_id) const {
    if (!state_) return nullptr;
    LiveTerminals* shells = live_terminals_of(*state_);
    return shells ? shells->view(pane_id) : nullptr;
}

void Root::place_new_terminal(const std::string& pane_id) {
    // Now, not at the next render: the keys queued behind the Enter that started the
    // shell find it in the pane, with the keys when the pane had them.
    if (PaneWidget* pane = panes_->pane_widget(pane_id)) {
        const QScopedValueRollback giving(giving_focus_, true);
        pane->show_terminal(view_of(pane_id));
    }
}

bool Root::editing_text() const {
    for (QWidget* w = window()->focusWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<TextInput*>(w)) return w->isVisible();
    }
    return false;
}

QWidget* Root::key_target_of(const std::string& pane_id) const {
    if (TerminalView* v = view_of(pane_id)) return v;
    PaneWidget* pane = panes_->pane_widget(pane_id);
    return pane ? pane->key_target() : nullptr;
}

std::optional<std::string> Root::notice_pane_of(const QWidget* widget) const {
    LiveTerminals* shells = state_ ? live_terminals_of(*state_) : nullptr;
    if (!shells || !widget) return std::nullopt;
    // The widget is a shown pane's key target when that pane has a notice in place of a terminal.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const auto* pane = qobject_cast<const PaneWidget*>(w);
        if (!pane) continue;
        const std::string& id = pane->pane_id();
        if (panes_->pane_widget(id) == pane && !pane->view() && pane->key_target() == widget &&
            shells->pane_notice(id))
            return id;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> Root::pane_of(const QWidget* widget) const {
    if (!state_) return std::nullopt;
    LiveTerminals* shells = live_terminals_of(*state_);
    if (!shells) return std::nullopt;
    if (auto pane = notice_pane_of(widget)) return pane;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (!qobject_cast<const TerminalView*>(w)) continue;
        for (const auto& [id, live] : shells->terminals())
            if (live.view() == w) return id;
        return std::nullopt;
    }
    return std::nullopt;
}

void Root::on_focus_changed(QWidget* old, QWidget* now) {
    // The focus went nowhere (a field gave it up, a focused widget went away): the pane
    // may take it, once the change is over.
    if (!now && old && old->window() == window()) schedule_focus_check();
    if (!state_ || !now || now->window() != window()) return;
    const std::optional<std::string> pane = pane_of(now);
    if (!pane) return;
    // Only when the focus enters the terminal, not while it moves inside it.
    if (old && pane_of(old) == pane) return;
    // A pane becomes active by the user's press, or by korvid giving it the keys. Focus
    // that Qt passes on by itself (a focused widget hidden with its page or workspace
    // hands it to the next widget of the window, another pane) goes back to the active pane.
    if (!giving_focus_ && QApplication::mouseButtons() == Qt::NoButton && !is_active_pane(*pane)) {
        focus_active_pane(now);
        return;
    }
    // The render giving this pane the keys has drawn it focused already: nothing to redraw.
    if (focus_rendered_ == pane && is_active_pane(*pane)) return;
    state_->set_active_pane(*pane);
}

bool Root::is_active_pane(const std::string& pane_id) const {
    for (const Workspace& w : state_->workspaces()) {
        for (const Pane& p : w.panes) {
            if (p.id == pane_id) return !w.active_pane_id || *w.active_pane_id == pane_id;
        }
    }
    return true;
}

void Root::focus_active_pane(QWidget* instead_of) {
    const auto ws = state_->active_workspace_id(window_id_);
    const Workspace* w = ws ? state_->find_workspace(*ws) : nullptr;
    QWidget* t = w && w->active_pane_id ? key_target_of(*w->active_pane_id) : nullptr;
    if (t && t->window() == window() && t->isVisible()) {
        const QScopedValueRollback giving(giving_focus_, true);
        t->setFocus(Qt::OtherFocusReason);
    } else if (instead_of && instead_of->hasFocus()) {
        instead_of->clearFocus();
    }
}

void Root::on_window_activated() {
    if (state_ && window()->isActiveWindow()) {
        make_window_current(*state_, window_id_);
        // After Qt has given the focus back to the window's own focused widget, if it has one.
        schedule_focus_check();
    }
}

void Root::schedule_focus_check() {
    if (!focus_check_) focus_check_ = new RenderScheduler(this, [this] { focus_active_pane_if_unfocused(); });
    focus_check_->request();
}

void Root::focus_active_pane_if_unfocused() {
    if (!state_ || !window()->isActiveWindow()) return;
    // A menu or a dialog of its own holds the keys for now.
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return;
    // Something visible in the window has the keys (a terminal, an editor's field): it keeps them.
    if (QWidget* focused = QApplication::focusWidget();
        focused && focused->window() == window() && focused->isVisible())
        return;
    if (focus_input_) return;  // a new field takes them at the end of the render
    // Hidden while the settings page or the parked view fills the body.
    focus_active_pane(nullptr);
}

void Root::on_window_bounds_changed() {
    if (!state_ || !window_ || !window_->isVisible()) return;
    remember_window_bounds(*state_, false, window_id_, window_->stored_bounds());
}

void Root::run_action(ActionId id) {
    if (!state_) return;
    AppState& s = *state_;
    make_window_current(s, window_id_);
    switch (id) {
        case ActionId::NewTerminal:
            s.new_terminal();
            break;
        case ActionId::NewWorkspace:
            s.new_workspace();
            break;
        case ActionId::ToggleSidebar:
            s.toggle_sidebar();
            break;
        case ActionId::OpenSettings:
            s.toggle_settings();
            break;
        case ActionId::CloseTerminal: {
            const auto ws = s.active_workspace_id(s.current_window);
            const Workspace* w = ws ? s.find_workspace(*ws) : nullptr;
            if (w && w->active_pane_id) s.close_pane(*w->active_pane_id);
            break;
        }
        default:
            break;
    }
    // A pane that asks for the keys (a new terminal, the one left after a close) takes
    // them now, not at the next turn: the keys queued behind the shortcut reach it, not
    // the pane that had them.
    if (s.focus_request) render_keys_first();
}

void Root::update_title() {
    if (!state_) return;
    QString title = QStringLiteral("korvid");
    TerminalView* shown = nullptr;
    if (auto id = state_->active_workspace_id(window_id_)) {
        if (const Workspace* w = state_->find_workspace(*id)) {
            QString terminal_title;
            if (w->active_pane_id) shown = view_of(*w->active_pane_id);
            if (shown) terminal_title = shown->title();
            title = window_title_for(QString::fromStdString(w->name), terminal_title);
        }
    }
    // Shells change their titles without telling the state: the view's renders
    // (which take in the new title) bring the window's title along, no polling.
    if (shown != title_view_) {
        disconnect(title_view_changed_);
        title_view_ = shown;
        if (shown) title_view_changed_ = connect(shown, &TerminalView::changed, this, &Root::update_title);
    }
    if (title == last_title_) return;
    last_title_ = title;
    ++title_sets_;
    window()->setWindowTitle(title);
}

void Root::build_snapshot() {
    AppState& s = *state_;
    WindowSnapshot snap = snapshot_from_state(s, window_id_);
    if (rename_editor_) snap.rename_editor = RenameEditor{rename_editor_->target, rename_editor_->input};
    if (pane_editor_)
        snap.pane_editor = PaneEditorInputs{pane_editor_->pane_id, pane_editor_->name, pane_editor_->note};
    for (const auto& [id, f] : settings_inputs_) snap.settings_inputs[id] = f.input;
    if (LiveTerminals* shells = live_terminals_of(s)) {
        // The window's own focused widget: an inactive window still shows which pane has
        // its keys (the application's focus widget belongs to the active window only).
        QWidget* focused = window()->focusWidget();
        if (snap.active_workspace) {
            for (const Pane& p : snap.active_workspace->panes) {
                if (TerminalView* view = shells->view(p.id)) {
                    snap.terminal_views[p.id] = view;
                    if (focused == view) snap.focused_panes.insert(p.id);
                } else if (const std::string* notice = shells->pane_notice(p.id)) {
                    snap.pane_notices[p.id] = *notice;
                }
            }
        }
        if (auto pane = notice_pane_of(focused)) snap.focused_panes.insert(*pane);
    }
    snap.viewport_height = float(height());
    snapshot_ = std::move(snap);
}

void Root::render() {
    render_pending_ = false;
    if (!state_) return;
    ++render_count_;
    render_window(true);
}

void Root::render_keys_first() {
    if (!state_) return;
    ++keys_first_renders_;
    render_window(false);
    // The sidebar follows within this turn; the window paints after it.
    schedule_render();
}

void Root::render_window(bool with_sidebar) {
    AppState& s = *state_;
    rendered_revision_ = s.revision();
    const std::optional<std::string> focus = take_focus_request(s, window_id_);
    update_title();
    sync_rename_editor();
    sync_pane_editor();
    sync_settings_inputs();
    build_snapshot();
    sync_backdrop();
    const Theme theme = current_theme();
    QPalette p = palette();
    p.setColor(QPalette::Window, to_qcolor(theme.background));
    p.setColor(QPalette::WindowText, to_qcolor(theme.text));
    setPalette(p);

    // The page the window shows: the pane grid of a workspace, or the settings page. When
    // it changes, the keys go back to the active pane of what it shows (not to the widget
    // Qt passed them to when the page before hid).
    const std::pair<bool, std::optional<std::string>> page{snapshot_.settings_open,
                                                           state_->active_workspace_id(window_id_)};
    const bool page_changed = page != shown_page_;
    const bool back_to_active = !focus && page_changed && !focus_input_ && !snapshot_.settings_open;
    // The pane this render gives the keys to is drawn focused now: the focus change that
    // follows needs no second render to show it.
    std::optional<std::string> keys_to = focus;
    if (back_to_active && snapshot_.active_workspace) keys_to = snapshot_.active_workspace->active_pane_id;
    if (keys_to) snapshot_.focused_panes = {*keys_to};

    if (with_sidebar) {
        sidebar_->setVisible(!snapshot_.sidebar_hidden);
        if (!snapshot_.sidebar_hidden) render_sidebar(*sidebar_, snapshot_, theme, s);
    }
    render_panes(*panes_, snapshot_, theme, s);

    shown_page_ = page;
    {
        const QScopedValueRollback rendered(focus_rendered_, keys_to);
        if (focus) {
            if (QWidget* t = key_target_of(*focus); t && t->window() == window()) {
                const QScopedValueRollback giving(giving_focus_, true);
                t->setFocus(Qt::OtherFocusReason);
            }
        } else if (back_to_active && !editing_text()) {
            focus_active_pane(nullptr);
        }
    }
    // Drawn as focused above, but the keys went elsewhere after all: draw it again.
    if (keys_to && window()->focusWidget() != key_target_of(*keys_to)) schedule_render();
    // A new editor field takes the focus once the views have placed it.
    if (focus_input_) {
        focus_input_->focus();
        focus_input_ = nullptr;
    }
    // An active window whose keys go nowhere gives them to its active pane.
    focus_active_pane_if_unfocused();
}

}  // namespace korvid
