/*
 * Shows the window's workspaces as a column of buttons filled from a snapshot. The constructor
 * lays out the fixed frame once, and render() empties and refills rows_ on each call, so it can be
 * called again whenever the snapshot changes. Clicks go to AppState and do not touch the rows; a
 * changed list appears at the next render().
 */
#include "ui/root/stand_in_sidebar.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "state/app_state.h"
#include "terminal-view/colors.h"
#include "ui/text_input/text_input.h"

namespace korvid {

StandInSidebar::StandInSidebar(QWidget* parent) : QWidget(parent) {
    setObjectName("sidebar");
    setFixedWidth(220);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    rows_ = new QVBoxLayout;
    column->addLayout(rows_);
    column->addStretch(1);
}

void StandInSidebar::render(const WindowSnapshot& snapshot, const Theme& theme, AppState& state) {
    QPalette p = palette();
    p.setColor(QPalette::Window, to_qcolor(theme.sidebar));
    p.setColor(QPalette::WindowText, to_qcolor(theme.text));
    setPalette(p);
    // Rows are rebuilt; a rename field belongs to the root view and is only shown here.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        // deleteLater() lets a button whose click led to this render finish its signal first.
        // Other widgets only leave the layout here and are not destroyed.
        if (QWidget* w = item->widget(); w && qobject_cast<QPushButton*>(w)) w->deleteLater();
        delete item;
    }
    QPointer<AppState> app(&state);
    const std::string active = snapshot.active_workspace ? snapshot.active_workspace->id : std::string();
    for (const Workspace& w : snapshot.window_workspaces) {
        if (snapshot.rename_editor && snapshot.rename_editor->target.id == w.id &&
            snapshot.rename_editor->input) {
            QWidget* field = snapshot.rename_editor->input.data();
            // setParent() hides a widget, so the field is moved only when needed and show()
            // follows.
            if (field->parentWidget() != this) field->setParent(this);
            rows_->addWidget(field);
            field->show();
            continue;
        }
        auto* row = new QPushButton(QString::fromStdString(w.name), this);
        row->setObjectName("ws-row");
        row->setProperty("workspace_id", QString::fromStdString(w.id));
        row->setCheckable(true);
        row->setChecked(w.id == active);
        row->setFlat(true);
        row->setFocusPolicy(Qt::NoFocus);
        // The click can come after the snapshot is gone, so the handler keeps its own copy of the
        // id.
        const std::string id = w.id;
        connect(row, &QPushButton::clicked, this, [app, id] {
            if (app) app->select_workspace(id);
        });
        rows_->addWidget(row);
    }
    auto* add = new QPushButton("New workspace", this);
    add->setObjectName("new-workspace");
    add->setFocusPolicy(Qt::NoFocus);
    connect(add, &QPushButton::clicked, this, [app] {
        if (app) app->new_workspace();
    });
    rows_->addWidget(add);
}

}  // namespace korvid
