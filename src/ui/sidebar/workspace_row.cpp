#include "ui/sidebar/workspace_row.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>

#include "shell/folders.h"
#include "state/app_state.h"
#include "ui/glue/glue.h"
#include "ui/parts/colors.h"
#include "ui/parts/controls.h"
#include "ui/parts/drag.h"
#include "ui/parts/element_id.h"
#include "ui/parts/hover.h"
#include "ui/parts/popover.h"
#include "ui/parts/view_style.h"
#include "ui/sidebar/menu_rules.h"
#include "ui/sidebar/sidebar_widgets.h"
#include "ui/sidebar/workspace_menu.h"
#include "ui/text_input/text_input.h"

namespace korvid {

namespace {

constexpr int kMenuWidth = 256;

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// The first click of a double click on a row below the active one selects its workspace;
// the active workspace's pane list then collapses and the rows move up, so the second
// press (which Qt delivers as a double-click event to whatever is under the pointer now)
// lands on another row or on nothing. Within the platform's double-click interval it still
// counts on the row that got the first press.
class SecondPress : public QObject {
public:
    using QObject::QObject;

    void first_press(WorkspaceRow* row, quint64 time) {
        first_ = row;
        first_time_ = time;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (!watched->isWidgetType()) return false;
        const auto type = e->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
            type != QEvent::MouseButtonRelease)
            return false;
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() != Qt::LeftButton) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (type == QEvent::MouseButtonRelease) {
            // The release that ends a redirected double click: the row's click, nothing else.
            if (!redirected_) return false;
            QPointer<WorkspaceRow> row = std::exchange(redirected_, nullptr);
            if (row) row->click(2);
            return true;
        }
        if (type == QEvent::MouseButtonPress) {
            // A press elsewhere; the row's own press handler notes itself again.
            first_ = nullptr;
            redirected_ = nullptr;
            return false;
        }
        if (!first_ || first_ == w || first_->isAncestorOf(w) || w->window() != first_->window())
            return false;
        const auto interval = quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        if (me->timestamp() < first_time_ || me->timestamp() - first_time_ > interval) return false;
        redirected_ = std::exchange(first_, nullptr);
        return true;
    }

private:
    QPointer<WorkspaceRow> first_;
    quint64 first_time_ = 0;
    QPointer<WorkspaceRow> redirected_;
};

SecondPress& second_press() {
    static QPointer<SecondPress> watcher;
    if (!watcher) {
        watcher = new SecondPress(qApp);
        qApp->installEventFilter(watcher);
    }
    return *watcher;
}

}  // namespace

WorkspaceRow::WorkspaceRow(const QString& id, QWidget* parent) : QWidget(parent) {
    setObjectName(id);
    set_hover_group(this, "ws-row");
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(8, 0, 4, 0);
    layout_->setSpacing(8);
    name_box_ = new QWidget(this);
    name_box_->setObjectName("ws-name-box");
    name_box_->setMinimumWidth(0);
    name_box_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* nb = new QHBoxLayout(name_box_);
    nb->setContentsMargins(0, 0, 0, 0);
    name_ = new ElidedLabel(name_box_);
    name_->setObjectName("ws-name");
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    nb->addWidget(name_);
    layout_->addWidget(name_box_, 1);
    count_ = new QLabel(this);
    count_->setObjectName("ws-count");
    count_->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout_->addWidget(count_);
}

WorkspaceRow::~WorkspaceRow() {
    if (menu_) menu_->deleteLater();
    // The rename field belongs to the window's root view: hand it back unharmed.
    if (rename_ && rename_->parentWidget() && rename_->parentWidget()->parentWidget() == this) {
        rename_->hide();
        rename_->setParent(window());
    }
}

void WorkspaceRow::set_parts(IconButton* launch, IconBox* dots) {
    if (launch && launch != launch_) {
        launch_ = launch;
        // Between the count and the dots. The button itself takes the fade: a box
        // around it would be one more widget in each of many rows.
        layout_->insertWidget(layout_->indexOf(count_) + 1, launch);
    }
    if (dots && dots != dots_) {
        dots_ = dots;
        layout_->addWidget(dots);
    }
    if (launch_) launch_->setVisible(look_.parked);
    sync_fades();
}

void WorkspaceRow::set_look(const Look& look, const Theme& theme) {
    // Called on every render of the sidebar: repaint only for a new look.
    const bool repaint = look.active != look_.active || look.parked != look_.parked ||
                         background_ != theme.hover || border_ != theme.accent;
    look_ = look;
    background_ = theme.hover;
    hover_background_ = with_alpha_factor(theme.hover, 0.6f);
    border_ = theme.accent;
    set_label_style(*count_, 12, QFont::Normal, look.active ? theme.text : theme.muted);
    set_opacity(this, look.parked && !look.active ? 0.7 : 1.0);
    if (launch_) launch_->setVisible(look.parked);
    sync_fades();
    if (repaint) update();
}

void WorkspaceRow::show_rename_field(TextInput* field) {
    // The root view may already have deleted the field it showed here: then both are null,
    // and the name must come back all the same.
    if (field == rename_) {
        name_->setVisible(!field);
        return;
    }
    if (rename_ && rename_->parentWidget() == name_box_) {
        name_box_->layout()->removeWidget(rename_);
        rename_->hide();
        rename_->setParent(window());
    }
    rename_ = field;
    if (field) {
        field->setParent(name_box_);
        name_box_->layout()->addWidget(field);
        field->show();
        name_->hide();
    } else {
        name_->show();
    }
}

void WorkspaceRow::set_menu(PopoverPanel* panel, float estimated_height) {
    menu_height_ = panel ? estimated_height : 0;
    if (panel == menu_) return;
    if (menu_) {
        menu_->hide();
        menu_->deleteLater();
    }
    menu_ = panel;
}

void WorkspaceRow::sync_fades() {
    const bool shown = hovered_ || hovered(this);
    if (launch_) set_opacity(launch_, shown ? 1 : 0);
    if (dots_) set_opacity(dots_, shown || look_.menu_open ? 1 : 0);
}

void WorkspaceRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    std::optional<Hsla> fill;
    if (look_.active)
        fill = background_;
    else if (hovered_)
        fill = hover_background_;
    p.setPen(drag_over(this) ? QPen(qcolor(border_), 1) : QPen(Qt::NoPen));
    p.setBrush(fill ? QBrush(qcolor(*fill)) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(r, 6, 6);
}

void WorkspaceRow::enterEvent(QEnterEvent*) {
    hovered_ = true;
    sync_fades();
    update();
}

void WorkspaceRow::leaveEvent(QEvent*) {
    hovered_ = false;
    sync_fades();
    update();
}

void WorkspaceRow::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        clicks_ = 1;
        second_press().first_press(this, e->timestamp());
    }
    e->accept();
}

void WorkspaceRow::mouseDoubleClickEvent(QMouseEvent* e) {
    // Qt sends Press, Release, DblClick, Release: the second click counts two.
    if (e->button() == Qt::LeftButton) clicks_ = 2;
    e->accept();
}

void WorkspaceRow::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    const int clicks = std::exchange(clicks_, 0);
    if (e->button() != Qt::LeftButton || clicks == 0 || !rect().contains(e->position().toPoint())) return;
    if (auto fn = on_click_) fn(clicks);
}

void render_workspace_row(WorkspaceRow& row, std::size_t index, const Workspace& workspace,
                          const std::optional<std::string>& active_id, const WindowSnapshot& snapshot,
                          float row_top, const Theme& theme, AppState& state,
                          const MainWindowOpener& open_window) {
    QPointer<AppState> s(&state);
    const std::string id = workspace.id;
    const bool active = active_id && *active_id == id;
    const bool menu_open = snapshot.popover &&
                           (snapshot.popover->kind == Popover::Kind::WorkspaceMenu ||
                            snapshot.popover->kind == Popover::Kind::ConfirmDelete) &&
                           snapshot.popover->workspace_id == id;
    TextInput* rename = nullptr;
    if (snapshot.rename_editor && snapshot.rename_editor->target.kind == EditTarget::Kind::RenameWorkspace &&
        snapshot.rename_editor->target.id == id)
        rename = snapshot.rename_editor->input.data();

    row.set_look({active, workspace.parked, menu_open}, theme);
    row.name()->set(qs(workspace.name), active ? theme.text : theme.muted, 13, QFont::Normal);
    row.name()->set_hover("ws-row", theme.text);
    set_label_text(*row.count(), QString::number(workspace.panes.size()));
    row.show_rename_field(rename);
    row.set_on_click([s, id](int clicks) {
        if (!s) return;
        if (clicks >= 2)
            start_workspace_rename(*s, id);
        else
            on_ws_row_click(*s, id);
    });
    set_drop_handler<PaneDrag>(&row, [s, id](const PaneDrag& d) {
        if (s) on_workspace_row_drop(*s, d.pane_id, id);
    });

    IconButton* launch = row.launch();
    if (workspace.parked && !launch) launch = new IconButton(&row);
    if (launch) {
        launch->setObjectName(element_id("ws-launch", index));
        launch->set(Icon::Play, "Launch terminals", 22, 14, theme, [s, id] {
            if (s) on_launch_click(*s, id);
        });
    }
    IconBox* dots = row.dots();
    if (!dots) dots = new IconBox(22, 16, &row);
    dots->setObjectName(element_id("ws-menu", index + (workspace.parked ? 1000 : 0)));
    dots->set(Icon::Dots, "ws-dots", theme, std::nullopt, [s, id] {
        if (s) on_ws_dots_click(*s, id);
    });
    mark_popover_toggle(dots, Popover::WorkspaceMenu(id));
    row.set_parts(workspace.parked ? launch : nullptr, dots);

    if (!menu_open) {
        row.set_menu(nullptr);
        return;
    }
    // The panel is rebuilt only when what it shows changed, so that renders
    // for other reasons (a sample tick) keep its hover state.
    const bool has_folder = !workspace.folder.empty();
    // Where new terminals of a workspace without a folder start, as the shells do.
    const std::string& start_directory = snapshot.settings.terminal.start_directory;
    const std::string start_folder =
        !has_folder && is_existing_dir(qs(start_directory)) ? start_directory : std::string();
    const std::vector<MoveTarget> targets = move_targets(snapshot.open_windows, snapshot.window_id);
    QString key = QString("%1|%2|%3|%4|%5|%6|%7|%8")
                      .arg(int(snapshot.popover->kind))
                      .arg(qs(workspace.name), qs(workspace.folder))
                      .arg(workspace.parked)
                      .arg(workspace.panes.size())
                      .arg(qs(start_folder))
                      .arg(theme.dark)
                      .arg(targets.size());
    for (const auto& t : targets) key += "|" + qs(t.window_id);
    PopoverPanel* panel = row.menu();
    if (!panel || panel->property("menu_key").toString() != key) {
        if (!panel) panel = popover_panel(theme, &row);
        panel->setObjectName(snapshot.popover->kind == Popover::Kind::ConfirmDelete ? "confirm-panel"
                                                                                    : "ws-menu-panel");
        panel->setProperty("menu_key", key);
        // The row hidden (the sidebar hidden, the parked list folded) or gone: the menu closes.
        panel->set_on_anchor_lost([s, id] {
            if (s && s->popover && s->popover->workspace_id == id) close_popover(*s);
        });
        build_workspace_menu(*panel, *snapshot.popover, workspace, start_folder, snapshot.window_id,
                             snapshot.open_windows, theme, state, open_window);
        panel->setFixedWidth(kMenuWidth);
        panel->adjustSize();
    }
    row.set_menu(panel, workspace_menu_height(has_folder, targets.size()));
    place_workspace_menu(row, row_top, snapshot.viewport_height);
}

void place_workspace_menu(WorkspaceRow& row, float row_top, float viewport_height) {
    PopoverPanel* panel = row.menu();
    if (!panel) return;
    const bool above = workspace_menu_opens_above(row_top, row.menu_height(), viewport_height);
    const int x = row.width() - 4 - kMenuWidth;
    const int y = above ? WorkspaceRow::kHeight - 30 - panel->sizeHint().height() : 30;
    panel->place(&row, QPoint(x, y), kMenuWidth);
}

}  // namespace korvid
