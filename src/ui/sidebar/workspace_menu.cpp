/*
 * Fills a popover panel with a workspace's menu or its delete confirmation, chosen by the
 * popover's kind. Each call empties the panel's column, resets its spacing and margins, builds the
 * rows anew and lays them out at once, so the caller can size the panel straight after. The rows
 * act later, through handlers that hold a guarded pointer to the state and a copy of the workspace
 * id, and do nothing once the state is gone. Moving to a new window is the one action worked out
 * here, as it must be undone when the window fails to open.
 */
#include "ui/sidebar/workspace_menu.h"

#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

#include "state/app_state.h"
#include "ui/glue/glue.h"
#include "ui/parts/controls.h"
#include "ui/parts/element_id.h"
#include "ui/parts/popover.h"
#include "ui/parts/view_style.h"
#include "ui/sidebar/menu_rules.h"

namespace korvid {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Empties the column down to one nested layout, which covers the confirmation's button row.
// Spacers have neither widget nor layout, so only their item is deleted.
void clear_column(QVBoxLayout* column) {
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // deleteLater() leaves the widget alive until the event loop runs again, so it is
            // hidden now. The explicit hide also keeps build_workspace_menu's closing show() pass
            // from bringing it back.
            w->hide();
            w->deleteLater();
        }
        if (QLayout* l = item->layout()) {
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (QWidget* w = inner->widget()) {
                    w->hide();
                    w->deleteLater();
                }
                delete inner;
            }
        }
        delete item;
    }
}

QWidget* separator(const Theme& theme, QWidget* parent) {
    auto* box = new QWidget(parent);
    // 4 px above, the 1 px line, 4 px below.
    box->setFixedHeight(9);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 4, 0, 4);
    auto* line = new QWidget(box);
    line->setFixedHeight(1);
    set_background(*line, theme.border);
    v->addWidget(line);
    return box;
}

void build_menu(PopoverPanel& panel, const Workspace& w, const std::string& start_folder,
                const std::string& window_id, const std::vector<std::string>& open_windows,
                const Theme& theme, AppState& state, const MainWindowOpener& open_window) {
    QVBoxLayout* col = panel.column();
    QPointer<AppState> s(&state);
    const std::string id = w.id;
    const bool has_folder = !w.folder.empty();
    // Captures by reference, which is fine as it is called only while the menu is built; the
    // handlers passed to it run later and must capture by value.
    auto row = [&](const QString& elem, const QString& label, bool destructive, ClickHandler fn) {
        col->addWidget(menu_row(elem, label, theme, destructive, std::move(fn), &panel));
    };
    row("m-rename", "Rename", false, [s, id] {
        if (s) start_workspace_rename(*s, id);
    });
    col->addWidget(section_label(theme, "Project folder", &panel));
    auto* folder = new QLabel(&panel);
    folder->setObjectName("m-folder-line");
    folder->setContentsMargins(8, 0, 8, 4);
    set_label_style(*folder, 11, QFont::Normal, theme.muted);
    // The 256 px panel less its own padding (4 + 4) and the label's side margins (8 + 8): 232 px
    // for text.
    const int line_width = 256 - 8 - 16;
    if (has_folder) {
        folder->setText(folder->fontMetrics().elidedText(qs(w.folder), Qt::ElideRight, line_width));
        folder->setToolTip(qs(w.folder));
    } else {
        // A path too long for a line of its own is cut in the middle; the tip holds all of it.
        const QString start = qs(start_folder);
        // The width of one '.' is held back, so the path still fits on a line with a full stop
        // after it.
        const QString shown = folder->fontMetrics().elidedText(
            start, Qt::ElideMiddle, line_width - folder->fontMetrics().horizontalAdvance('.'));
        folder->setText(qs(folder_line_text(shown.toStdString())));
        if (shown != start) folder->setToolTip(start);
        folder->setWordWrap(true);
    }
    col->addWidget(folder);
    // Guarded, because the window can be gone by the time the row is clicked; the handler then
    // passes null.
    QPointer<QWidget> dialog_parent(panel.window());
    row("m-folder", has_folder ? "Change folder…" : "Choose folder…", false, [s, id, dialog_parent] {
        if (s) on_choose_folder_click(*s, id, dialog_parent.data());
    });
    if (has_folder) {
        row("m-reveal", "Show in Explorer", false, [s, id] {
            if (s) on_reveal_folder_click(*s, id);
        });
        row("m-clear-folder", "Clear folder", false, [s, id] {
            if (s) on_clear_folder_click(*s, id);
        });
    }
    col->addWidget(section_label(theme, "Workspace", &panel));
    // The handler gets the parked state the label was built from, so the click does what the label
    // said even if the state has changed since.
    row("m-park", w.parked ? "Launch terminals" : "Park (stop its terminals)", false,
        [s, id, parked = w.parked] {
            if (s) on_park_click(*s, id, parked);
        });
    col->addWidget(section_label(theme, "Move to", &panel));
    const std::vector<MoveTarget> targets = move_targets(open_windows, window_id);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        row(element_id("m-move", i), qs(targets[i].label), false, [s, id, to = targets[i].window_id] {
            if (s) on_move_to_window_click(*s, id, to);
        });
    }
    // open_window is copied into the handler, since the reference ends with this call.
    row("m-move-new", "New window", false, [s, id, open_window] {
        if (s) move_workspace_to_new_window(*s, id, open_window);
    });
    col->addWidget(separator(theme, &panel));
    row("m-delete", "Delete…", true, [s, id] {
        if (s) on_delete_click(*s, id);
    });
}

void build_confirmation(PopoverPanel& panel, const Workspace& w, const Theme& theme, AppState& state) {
    QVBoxLayout* col = panel.column();
    // Spacing and margins stay on the panel's column, so build_workspace_menu resets them before
    // each build.
    col->setSpacing(8);
    col->setContentsMargins(12, 12, 12, 12);
    auto* text = new QLabel(qs(delete_confirmation_text(w.name, w.panes.size())), &panel);
    text->setObjectName("confirm-text");
    text->setWordWrap(true);
    set_label_style(*text, 13, QFont::Normal, theme.text);
    col->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    QPointer<AppState> s(&state);
    const std::string id = w.id;
    buttons->addWidget(button(
        "confirm-delete", "Delete", true, theme,
        [s, id] {
            if (s) on_confirm_delete_click(*s, id);
        },
        &panel));
    buttons->addWidget(button(
        "cancel-delete", "Cancel", false, theme,
        [s] {
            if (s) close_popover(*s);
        },
        &panel));
    buttons->addStretch(1);
    col->addLayout(buttons);
}

}  // namespace

std::string move_workspace_to_new_window(AppState& state, const std::string& workspace_id,
                                         const MainWindowOpener& open_window) {
    const Workspace* w = state.find_workspace(workspace_id);
    if (!w) return {};
    // Copied before the move, which can change the workspace's window_id.
    const std::string home = w->window_id;
    const std::string id = on_move_to_new_window_click(state, workspace_id);
    // An empty id or an empty opener counts as a failure too and falls through to the undo below.
    if (!id.empty() && open_window && open_window(state, id)) return id;
    // The window did not open: forget its id and bring the workspace back.
    std::erase(state.open_windows, id);
    if (state.store.workspaces) state.store.workspaces->active_by_window.erase(id);
    // Looked up again, as the earlier pointer may not have survived the calls above. A workspace
    // from window A that was moved to B goes back to A; one still in A is left alone.
    if (const Workspace* moved = state.find_workspace(workspace_id); moved && moved->window_id != home)
        state.move_workspace_to_window(workspace_id, home);
    return {};
}

void build_workspace_menu(PopoverPanel& panel, const Popover& popover, const Workspace& workspace,
                          const std::string& start_folder, const std::string& window_id,
                          const std::vector<std::string>& open_windows, const Theme& theme, AppState& state,
                          const MainWindowOpener& open_window) {
    clear_column(panel.column());
    panel.column()->setSpacing(0);
    // The panel's own 4 px padding; the confirmation sets its 12 px over it.
    panel.column()->setContentsMargins(4, 4, 4, 4);
    panel.set_theme(theme);
    if (popover.kind == Popover::Kind::ConfirmDelete)
        build_confirmation(panel, workspace, theme, state);
    else
        build_menu(panel, workspace, start_folder, window_id, open_windows, theme, state, open_window);
    // Widgets added to a panel on screen show at once, not a turn later.
    for (QWidget* w : panel.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!w->testAttribute(Qt::WA_WState_ExplicitShowHide)) w->show();
    // Lays out the new rows now, so that sizes read right after this call are those of the new
    // content.
    panel.layout()->activate();
}

}  // namespace korvid
