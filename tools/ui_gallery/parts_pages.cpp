// Gallery pages of the shared controls, the popover panel, tooltips, drag previews
// and the text field.

#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "gallery.h"
#include "ui/parts/controls.h"
#include "ui/parts/drag.h"
#include "ui/parts/element_id.h"
#include "ui/parts/popover.h"
#include "ui/parts/tooltip.h"
#include "ui/text_input/text_input.h"

namespace korvid::gallery {
namespace {

// The hover shots find their control by id when they run, so the ids here and there must match:
// element_id("close-pane", 0) is looked up as close-pane:0.
QWidget* controls_page(Page& page) {
    const Theme& t = page.theme();
    auto* w = new QWidget(page.parent());
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(16);

    auto* icons = new QHBoxLayout;
    icons->addWidget(
        icon_button("hide-sidebar", Icon::Sidebar, "Hide sidebar (Ctrl+Shift+B)", 28, 16, t, {}));
    icons->addWidget(icon_button("new-terminal", Icon::Plus, "New terminal (Ctrl+Shift+T)", 28, 16, t, {}));
    icons->addWidget(icon_button("open-settings", Icon::Gear, "Settings (Ctrl+Shift+,)", 28, 16, t, {}));
    icons->addWidget(
        icon_button(element_id("close-pane", 0), Icon::X, "Close terminal (Ctrl+Shift+W)", 22, 14, t, {}));
    icons->addWidget(icon_button(element_id("pane-folder", 0), Icon::FolderOpen, "Show folder in Explorer",
                                 22, 14, t, {}));
    // Casts 0 to kIconCount - 1 to Icon, so a new icon shows up here without a change as long as
    // the enum values stay contiguous from zero.
    for (int i = 0; i < kIconCount; ++i) icons->addWidget(icon(Icon(i), 16, t.muted));
    // The stretch takes the spare width, which keeps the icons together on the left.
    icons->addStretch();
    col->addLayout(icons);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button("update-now", "Download", true, t, {}));
    buttons->addWidget(button("update-later", "Later", false, t, {}));
    // Two edge cases for the label: characters outside ASCII here, and an empty string in the next
    // button.
    buttons->addWidget(button("l-rate", "Rate korvid on Google ★★★★★", false, t, {}));
    buttons->addWidget(button("empty", "", true, t, {}));
    buttons->addStretch();
    col->addLayout(buttons);

    auto* menu = new QWidget;
    // Without a fixed width the column would stretch the menu across the whole page.
    menu->setFixedWidth(220);
    auto* rows = new QVBoxLayout(menu);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(section_label(t, "Workspace"));
    rows->addWidget(menu_row("m-rename", "Rename", t, false, {}));
    rows->addWidget(menu_row("m-park", "Park (stop its terminals)", t, false, {}));
    rows->addWidget(menu_row("m-delete", "Delete…", t, true, {}));
    col->addWidget(menu);
    col->addStretch();

    page.shot("rest");
    page.shot_then("icon-button-hovered", [w] { Page::hover(find_element(w, "new-terminal")); });
    page.shot_then("row-button-hovered", [w] { Page::hover(find_element(w, "close-pane:0")); });
    page.shot_then("primary-hovered", [w] { Page::hover(find_element(w, "update-now")); });
    page.shot_then("secondary-hovered", [w] { Page::hover(find_element(w, "update-later")); });
    page.shot_then("row-hovered", [w] { Page::hover(find_element(w, "m-rename")); });
    page.shot_then("destructive-row-hovered", [w] { Page::hover(find_element(w, "m-delete")); });
    return w;
}

// The panel gets the same parent as w and is not inside it, which is why the hover shot searches
// the panel and not w for its row. The anchor is placed by hand, as w has no layout.
QWidget* popover_page(Page& page) {
    const Theme& t = page.theme();
    auto* w = new QWidget(page.parent());
    auto* anchor = icon_button(element_id("ws-dots", 0), Icon::Dots, "", 22, 14, t, {}, w);
    anchor->move(40, 30);
    auto* panel = popover_panel(t, page.parent());
    panel->column()->addWidget(section_label(t, "Project folder"));
    panel->column()->addWidget(menu_row("m-folder", "Choose folder…", t, false, {}));
    panel->column()->addWidget(section_label(t, "Workspace"));
    panel->column()->addWidget(menu_row("m-rename", "Rename", t, false, {}));
    panel->column()->addWidget(menu_row("m-delete", "Delete…", t, true, {}));
    // Placing waits until the shot runs, because the panel is positioned from the anchor.
    page.shot_then("panel", [panel, anchor] { panel->place(anchor, QPoint(0, 26), 220); });
    page.shot_then("panel-row-hovered", [panel, anchor] {
        // Placed again so that this shot does not depend on the one before. Pending events are
        // then handled, so the row has its final geometry when the hover is aimed at it.
        panel->place(anchor, QPoint(0, 26), 220);
        QApplication::processEvents();
        Page::hover(find_element(panel, "m-rename"));
    });
    return w;
}

QWidget* tooltip_page(Page& page) {
    const Theme& t = page.theme();
    auto* w = new QWidget(page.parent());
    auto* b = icon_button("new-terminal", Icon::Plus, "New terminal (Ctrl+Shift+T)", 28, 16, t, {}, w);
    b->move(40, 40);
    // The callback returns the tip itself, since the tip and not the button is the subject of this
    // picture.
    page.shot("tooltip", [b]() -> QWidget* {
        // Sending the help event directly avoids waiting for the hover delay. It carries the same
        // point twice, in the button's coordinates and in global ones; sendEvent is synchronous
        // and takes no ownership, so the event can live on the stack.
        QHelpEvent ev(QEvent::ToolTip, b->rect().center(), b->mapToGlobal(b->rect().center()));
        QApplication::sendEvent(b, &ev);
        QApplication::processEvents();
        return shown_tip();
    });
    return w;
}

QWidget* ghost_page(Page& page) {
    const Theme& t = page.theme();
    auto* w = new QWidget(page.parent());
    auto* row = new QHBoxLayout(w);
    row->addWidget(new_drag_ghost(PaneDrag{"p1", "Terminal 1", t.accent}));
    row->addWidget(new_drag_ghost(PaneDrag{"p2", "build server", t.rose}));
    row->addWidget(new_drag_ghost(PaneDrag{"p3", "logs", t.green}));
    // Placed in the row with the three real ghosts, so one picture shows how it differs from them.
    row->addWidget(new_no_ghost());
    row->addStretch();
    page.shot("ghosts");
    return w;
}

QWidget* text_input_page(Page& page) {
    auto* w = new QWidget(page.parent());
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(12);
    auto* empty = with_id(new_pane_name_input("", 2), "empty-field");
    auto* named = with_id(new_workspace_name_input("Workspace 3"), "named-field");
    auto* plain = with_id(new_settings_text_input("shell", "/bin/zsh"), "plain-field");
    // Four lines of text with the third one empty, so the picture covers both line breaks and a
    // blank line.
    auto* note =
        with_id(new_pane_note_input("Deploying the staging build.\nNext: check the logs\n\nthen rotate keys"),
                "note-field");
    // The fixed width stops the column from stretching the fields to the page; the note gets the
    // same width below.
    for (auto* f : {empty, named, plain}) {
        f->setFixedWidth(320);
        col->addWidget(f);
    }
    note->setFixedWidth(320);
    col->addWidget(note);
    col->addStretch();
    page.shot("rest");
    page.shot_then("empty-focused", [empty] { Page::focus(empty); });
    // The callback only gives focus, so any selection in the picture comes from the field's own
    // response to it.
    page.shot_then("selected", [named] { Page::focus(named); });
    page.shot_then("focused", [plain] { Page::focus(plain); });
    page.shot_then("composing", [plain] {
        Page::focus(plain);
        // Simulates an input method in mid-composition. The preedit text is three UTF-16 units
        // long, so cursor position 3 is just after the last character, and the non-zero length 1
        // makes the cursor visible. Nothing is committed, so the field still holds its original
        // text.
        QInputMethodEvent ev(QStringLiteral("にほん"), {{QInputMethodEvent::Cursor, 3, 1, {}}});
        QApplication::sendEvent(plain, &ev);
    });
    page.shot_then("note-focused", [note] { Page::focus(note); });
    return w;
}

// Registered without a size, so it takes the default; the pages below each ask for a small window
// that suits a single control or group.
KORVID_GALLERY_PAGE("controls", controls_page);
KORVID_GALLERY_PAGE("popover", popover_page, QSize(360, 240));
KORVID_GALLERY_PAGE("tooltip", tooltip_page, QSize(240, 120));
KORVID_GALLERY_PAGE("ghost", ghost_page, QSize(480, 80));
KORVID_GALLERY_PAGE("text-input", text_input_page, QSize(400, 360));

}  // namespace
}  // namespace korvid::gallery
