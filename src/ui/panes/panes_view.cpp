/*
 * Builds the main area's widgets once, then brings them in line with a WindowSnapshot at each
 * render: header, banner and store notice, body, and last the overlays. The overlays depend on the
 * body, because the pane editor is drawn only if its pane's widget exists and is visible after the
 * body was rendered. Pane widgets are kept in a map by pane id, so a pane keeps its widget between
 * renders for as long as it stays shown. Button clicks go to glue functions through lambdas that
 * hold a QPointer to the state, while an event filter on the whole application turns a left press
 * inside a pane into activate_pane().
 */
#include "ui/panes/panes_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <set>

#include "layout/layout.h"
#include "state/app_state.h"
#include "terminal-view/widgets/view.h"
#include "ui/glue/glue.h"
#include "ui/panes/layout_picker.h"
#include "ui/panes/pane_editor.h"
#include "ui/panes/pane_grid.h"
#include "ui/panes/pane_texts.h"
#include "ui/panes/pane_widget.h"
#include "ui/panes/parked_view.h"
#include "ui/panes/store_notice.h"
#include "ui/parts/colors.h"
#include "ui/parts/controls.h"
#include "ui/parts/elided_label.h"
#include "ui/parts/fills.h"
#include "ui/parts/icons.h"

namespace korvid {

namespace {

// One hook shared by every PanesView of the process. As a function-local static it is built on
// first use, so registering it does not depend on the order in which source files are initialized.
SettingsPageHook& settings_hook() {
    static SettingsPageHook hook;
    return hook;
}

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

void set_label_color(QLabel* l, const Hsla& color) {
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, to_qcolor(color));
    l->setPalette(pal);
}

// The header row: its bottom border.
class HeaderRow : public QWidget {
public:
    explicit HeaderRow(QWidget* parent) : QWidget(parent) {}
    Hsla border;

protected:
    void paintEvent(QPaintEvent*) override {
        // The line lies on the last pixel row: y = 39 at the fixed height of 40. The header layout
        // keeps a bottom margin of 1 so that no child covers it.
        QPainter(this).fillRect(QRect(0, height() - 1, width(), 1), to_qcolor(border));
    }
};

}  // namespace

// A page that already exists is kept, because render_body() calls `create` only while it has no
// page. The new `render` is then called with that older page.
void set_settings_page_hook(SettingsPageHook hook) {
    settings_hook() = std::move(hook);
}

// ---- empty state ----

EmptyState::EmptyState(QWidget* parent) : QWidget(parent) {
    setObjectName("empty-state");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(64, 0, 64, 0);
    column->setSpacing(16);
    // This stretch and the one at the end share the spare height, which centres the group
    // vertically.
    column->addStretch(1);
    // The colour is a placeholder; set() gives the icon and both labels their theme colours.
    icon_ = icon(Icon::TerminalWindow, 32, Hsla{}, this);
    column->addWidget(icon_, 0, Qt::AlignLeft);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    title_ = new QLabel(this);
    title_->setObjectName("empty-title");
    QFont f = title_->font();
    f.setPixelSize(15);
    f.setWeight(QFont::DemiBold);
    title_->setFont(f);
    explanation_ = new QLabel(this);
    explanation_->setObjectName("empty-explanation");
    explanation_->setWordWrap(true);
    explanation_->setMaximumWidth(420);
    texts->addWidget(title_);
    texts->addWidget(explanation_);
    column->addLayout(texts);
    action_ = new Button(this);
    action_->setObjectName("empty-action");
    column->addWidget(action_, 0, Qt::AlignLeft);
    column->addStretch(1);
}

void EmptyState::set(bool no_workspace, const Theme& theme, AppState& state) {
    icon_->set(Icon::TerminalWindow, 32, theme.muted);
    title_->setText(no_workspace ? "No workspaces in this window" : "No terminals in this workspace");
    explanation_->setText(no_workspace ? "Create one to get started."
                                       : "Open a shell to get started. Each terminal keeps running while you "
                                         "switch workspaces.");
    set_label_color(title_, theme.text);
    set_label_color(explanation_, theme.muted);
    // The buttons can outlive the state, so the handlers hold a QPointer, which turns null when
    // the state is destroyed. A late click then does nothing.
    const QPointer<AppState> s(&state);
    if (no_workspace)
        action_->set("New workspace", true, theme, [s] {
            if (s) on_new_workspace_click(*s);
        });
    else
        action_->set("New terminal", true, theme, [s] {
            if (s) on_new_terminal_click(*s);
        });
}

QString EmptyState::title() const {
    return title_->text();
}
QString EmptyState::explanation() const {
    return explanation_->text();
}

// ---- main area ----

PanesView::PanesView(QWidget* parent) : QWidget(parent) {
    setObjectName("panes");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new HeaderRow(this);
    header_->setObjectName("panes-header");
    header_->setFixedHeight(40);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(16, 0, 8, 1);
    row->setSpacing(8);
    show_sidebar_ = new IconButton(header_);
    show_sidebar_->setObjectName("show-sidebar");
    title_ = new ElidedLabel(header_);
    title_->setObjectName("panes-title");
    // The title may shrink and elide when the header gets narrow, while the parked label beside it
    // keeps its full width.
    title_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    parked_ = new ElidedLabel(header_);
    parked_->setObjectName("parked-label");
    parked_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(show_sidebar_);
    row->addWidget(title_, 0);
    row->addWidget(parked_);
    // Takes the spare width, which keeps the title at the left and the commands at the right edge.
    row->addStretch(1);
    right_group_ = new QWidget(header_);
    auto* right = new QHBoxLayout(right_group_);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(4);
    layout_box_ = new QWidget(right_group_);
    layout_box_->setObjectName("layout-box");
    auto* box = new QHBoxLayout(layout_box_);
    box->setContentsMargins(0, 0, 0, 0);
    layout_button_ = new LayoutButton(layout_box_);
    box->addWidget(layout_button_);
    new_terminal_ = new IconButton(right_group_);
    new_terminal_->setObjectName("new-terminal");
    right->addWidget(layout_box_);
    right->addWidget(new_terminal_);
    row->addWidget(right_group_);
    column->addWidget(header_);

    banner_ = new UpdateBanner(this);
    banner_->hide();
    column->addWidget(banner_);
    store_notice_ = new StoreNotice(this);
    column->addWidget(store_notice_);

    body_ = new QWidget(this);
    body_->setObjectName("panes-body");
    // The body can change size while the view does not, for example when the banner above it
    // appears. Its children are in no layout, so the filter has to resize them.
    body_->installEventFilter(this);
    column->addWidget(body_, 1);
    empty_ = new EmptyState(body_);
    parked_view_ = new ParkedView(body_);
    grid_ = new PaneGrid(body_);
    empty_->hide();
    parked_view_->hide();
    grid_->hide();

    // Presses anywhere in a pane (its terminal included) make it the active pane;
    // the filter only watches, so the press still reaches the terminal.
    qApp->installEventFilter(this);
}

PanesView::~PanesView() {
    // Taken off first, so that no application event reaches the filter while the members below are
    // being torn down.
    qApp->removeEventFilter(this);
    editor_.reset();
    picker_.reset();
    // Runs while the pane widgets still exist. They are children in the widget tree, so the
    // QWidget base destructor deletes them afterwards.
    for (auto& [id, w] : pane_widgets_) w->release_view();
}

// Null for a pane that is not shown, which includes one with neither a terminal nor a notice.
// render_overlays() relies on this to close the editor.
PaneWidget* PanesView::pane_widget(const std::string& pane_id) const {
    auto it = pane_widgets_.find(pane_id);
    return it == pane_widgets_.end() ? nullptr : it->second;
}

void PanesView::render(WindowSnapshot s, const Theme& theme, AppState& state) {
    // It paints only its background; its parts repaint themselves when they change.
    const bool repaint = theme_.background != theme.background;
    // Stored only after the comparison above, which needs the old value. paintEvent() reads theme_
    // and the event filter reads state_ between renders; until the first render state_ is null and
    // presses are ignored.
    theme_ = theme;
    state_ = &state;
    render_header(s, theme, state);
    if (s.show_update_banner)
        banner_->set(s.update_status, s.update_route, theme, state);
    else
        banner_->hide();
    store_notice_->set(s, theme, state);
    render_body(s, theme, state);
    render_overlays(s, theme, state);
    if (repaint) update();
}

void PanesView::render_header(const WindowSnapshot& s, const Theme& theme, AppState& state) {
    // The field is a plain QWidget because HeaderRow is local to this source file. The constructor
    // always puts a HeaderRow there, so the cast holds.
    static_cast<HeaderRow*>(header_)->border = theme.border;
    header_->layout()->setContentsMargins(s.sidebar_hidden ? 8 : 16, 0, 8, 1);
    const QPointer<AppState> st(&state);
    show_sidebar_->setVisible(s.sidebar_hidden);
    if (s.sidebar_hidden)
        show_sidebar_->set(Icon::Sidebar, with_shortcut("Show sidebar ({})", shortcut_text('B')), 28, 16,
                           theme, [st] {
                               if (st) on_sidebar_toggle_click(*st);
                           });
    const auto& ws = s.active_workspace;
    QString title;
    if (s.settings_open)
        title = "Settings";
    else if (ws)
        title = qs(ws->name);
    title_->set(title, theme.text, 0, 600);
    parked_->setVisible(ws && ws->parked && !s.settings_open);
    parked_->set("Parked", theme.muted, 12);

    // The same three conditions gate the layout picker in render_overlays(), so the picker cannot
    // stay open once its button is hidden. Change both together.
    const bool commands = ws && !ws->parked && !s.settings_open;
    right_group_->setVisible(commands);
    if (commands) {
        layout_button_->set(ws->layout, theme, state);
        new_terminal_->set(Icon::Plus, with_shortcut("New terminal ({})", shortcut_text('T')), 28, 16, theme,
                           [st] {
                               if (st) on_new_terminal_click(*st);
                           });
    }
}

// Makes `w` the only visible child of the body. Null is allowed and leaves the body empty, as
// happens when the settings are open and no page could be made.
void PanesView::show_only(QWidget* w) {
    for (QWidget* c : {static_cast<QWidget*>(empty_), static_cast<QWidget*>(parked_view_),
                       static_cast<QWidget*>(grid_), settings_page_})
        if (c && c != w) c->hide();
    if (w) {
        // Sized before it is shown, because place_body() skips hidden children and this one may
        // have missed resizes.
        w->setGeometry(body_->rect());
        w->show();
    }
}

void PanesView::render_body(const WindowSnapshot& s, const Theme& theme, AppState& state) {
    const auto& ws = s.active_workspace;
    const bool shows_panes = !s.settings_open && ws && !ws->parked && !ws->panes.empty();
    // Done before the early returns below, so no other body keeps pane widgets alive behind it.
    // Opening the settings over three panes drops all three widgets; closing them makes new ones.
    if (!shows_panes) drop_pane_widgets_except({});

    // Tested before the workspace, so the settings can be open in a window that has none.
    if (s.settings_open) {
        auto& hook = settings_hook();
        // The page is made the first time the settings open and then reused. If `create` returns
        // null, the next render tries again.
        if (!settings_page_ && hook.create) {
            settings_page_ = hook.create(body_);
            // show_only() places the page in body coordinates, so it must be a child of the body
            // even if the hook ignored the parent it was given.
            if (settings_page_) settings_page_->setParent(body_);
        }
        if (settings_page_ && hook.render) hook.render(settings_page_, s, theme, state);
        show_only(settings_page_);
        return;
    }
    if (!ws) {
        empty_->set(true, theme, state);
        show_only(empty_);
        return;
    }
    if (ws->parked) {
        parked_view_->set(*ws, s.pane_folders, theme, state);
        show_only(parked_view_);
        return;
    }
    if (ws->panes.empty()) {
        empty_->set(false, theme, state);
        show_only(empty_);
        return;
    }
    render_panes_body(*ws, s, theme, state);
    show_only(grid_);
}

void PanesView::drop_pane_widgets_except(const std::set<std::string>& keep) {
    for (auto it = pane_widgets_.begin(); it != pane_widgets_.end();) {
        if (keep.contains(it->first)) {
            ++it;
            continue;
        }
        it->second->release_view();
        it->second->hide();
        // Deletion waits for the event loop, so a handler of this widget that is still on the call
        // stack can finish. Until then the widget is hidden and no longer in the map.
        it->second->deleteLater();
        it = pane_widgets_.erase(it);
    }
}

void PanesView::render_panes_body(const Workspace& ws, const WindowSnapshot& s, const Theme& theme,
                                  AppState& state) {
    std::vector<QWidget*> widgets;
    std::set<std::string> shown;
    for (std::size_t i = 0; i < ws.panes.size(); ++i) {
        const Pane& pane = ws.panes[i];
        auto view = s.terminal_views.find(pane.id);
        TerminalView* terminal = view == s.terminal_views.end() ? nullptr : view->second.data();
        auto notice = s.pane_notices.find(pane.id);
        // A pane without a terminal shows only when it has something to say.
        if (!terminal && notice == s.pane_notices.end()) {
            // The empty slot keeps widget positions equal to pane positions. With three panes and
            // nothing to show for the second, the grid gets {w0, null, w2} and a layout still
            // built for 3.
            widgets.push_back(nullptr);
            continue;
        }
        // A reference into the map: a new id inserts a null entry, and the next line fills it in
        // place.
        PaneWidget*& w = pane_widgets_[pane.id];
        if (!w) w = new PaneWidget(grid_);
        w->set(pane, i, terminal, s.focused_panes.contains(pane.id), theme, state);
        // A running terminal wins over a notice. The empty string clears a notice left from an
        // earlier render.
        w->set_notice(terminal || notice == s.pane_notices.end() ? QString()
                                                                 : QString::fromStdString(notice->second));
        widgets.push_back(w);
        shown.insert(pane.id);
    }
    // Must follow the loop, when `shown` is complete. It removes widgets of closed panes and of
    // panes that lost both terminal and notice.
    drop_pane_widgets_except(shown);
    grid_->set(build_layout(ws.layout, static_cast<unsigned>(ws.panes.size()), ws.split), ws.id,
               std::move(widgets), theme, state);
}

void PanesView::render_overlays(const WindowSnapshot& s, const Theme& theme, AppState& state) {
    const auto& ws = s.active_workspace;
    // The layout picker: only with the header's commands shown.
    const bool picker_open =
        ws && !ws->parked && !s.settings_open && s.popover && s.popover->kind == Popover::Kind::LayoutPicker;
    if (picker_open) {
        // Created on opening and destroyed on closing; while it stays open the same picker is only
        // updated.
        if (!picker_) picker_ = std::make_unique<LayoutPicker>(this);
        picker_->set(ws->id, ws->layout, layout_box_, theme, state);
    } else {
        picker_.reset();
    }
    // The pane editor: drawn for a shown pane only.
    PaneWidget* edited = s.pane_editor ? pane_widget(s.pane_editor->pane_id) : nullptr;
    // isVisibleTo() asks whether the pane would show if this view did, so the answer does not
    // depend on the window itself being visible.
    if (edited && edited->isVisibleTo(this) && ws) {
        // Stays empty when the pane has no colour of its own.
        std::optional<PaneColor> color;
        for (const auto& p : ws->panes)
            if (p.id == s.pane_editor->pane_id) color = p.color;
        if (!editor_) editor_ = std::make_unique<PaneEditor>(this);
        editor_->set(*s.pane_editor, color, edited, theme, state);
    } else {
        editor_.reset();
    }
}

void PanesView::place_body() {
    // Hidden children are skipped; show_only() sizes them when their turn comes.
    for (QWidget* c : {static_cast<QWidget*>(empty_), static_cast<QWidget*>(parked_view_),
                       static_cast<QWidget*>(grid_), settings_page_})
        if (c && c->isVisibleTo(body_)) c->setGeometry(body_->rect());
}

void PanesView::resizeEvent(QResizeEvent*) {
    place_body();
    if (picker_) picker_->place();
    if (editor_) editor_->place();
}

void PanesView::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    fill_exposed(p, e->region(), rect(), to_qcolor(theme_.background));
}

bool PanesView::eventFilter(QObject* watched, QEvent* e) {
    if (watched == body_ && e->type() == QEvent::Resize) {
        place_body();
        // The editor is placed against a pane widget, so it has to follow when the body changes
        // size under an unchanged view.
        if (editor_) editor_->place();
        return false;
    }
    if (e->type() != QEvent::MouseButtonPress) return false;
    auto* me = static_cast<QMouseEvent*>(e);
    if (me->button() != Qt::LeftButton || !state_) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // The application filter sees events for every object, windows and non-widgets included. Only
    // widgets inside this view go further.
    if (!w || !isAncestorOf(w)) return false;
    // An ignored press is offered to the parent with the same time and position, so it is
    // recognized here. A second real click on the same spot has a later timestamp and passes.
    if (me->timestamp() == last_press_timestamp_ && me->globalPosition() == last_press_global_) return false;
    for (QWidget* p = w; p && p != this; p = p->parentWidget()) {
        auto* pane = qobject_cast<PaneWidget*>(p);
        if (!pane) continue;
        // A dropped widget lives on until its deferred deletion, and a new one may already hold
        // the same id. Comparing the pointer makes only the current widget count.
        if (pane_widgets_.contains(pane->pane_id()) && pane_widgets_.at(pane->pane_id()) == pane) {
            // Recorded before the call, so the press is already marked as handled while
            // activate_pane() runs.
            last_press_timestamp_ = me->timestamp();
            last_press_global_ = me->globalPosition();
            activate_pane(*state_, pane->pane_id());
        }
        // The nearest pane decides, whether or not it was current; widgets above it are not
        // searched.
        break;
    }
    return false;
}

void render_panes(PanesView& area, WindowSnapshot snapshot, const Theme& theme, AppState& state) {
    area.render(std::move(snapshot), theme, state);
}

}  // namespace korvid
