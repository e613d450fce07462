// Gallery pages of the sidebar: rows at rest, hovered and renaming, the row
// menu below and above its row, the delete confirmation, the parked list and
// the resource rows with full charts.

#include <QApplication>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "gallery.h"
#include "resources/resource_feed.h"
#include "state/app_state.h"
#include "ui/parts/element_id.h"
#include "ui/sidebar/sidebar_view.h"
#include "ui/text_input/text_input.h"

namespace korvid::gallery {
namespace {

// Takes name and note before the colour, unlike the helper of the same name in panes_pages.cpp.
// Both sit in unnamed namespaces, so they do not clash.
Pane pane(std::string id, std::string name, std::string note, std::optional<PaneColor> color) {
    Pane p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.note = std::move(note);
    p.color = color;
    return p;
}

// The first pane becomes the active one; a workspace without panes keeps the default active id.
Workspace workspace(std::string id, std::string name, std::vector<Pane> panes, bool parked = false,
                    std::string folder = {}) {
    Workspace w;
    w.id = std::move(id);
    w.name = std::move(name);
    w.panes = std::move(panes);
    if (!w.panes.empty()) w.active_pane_id = w.panes.front().id;
    w.parked = parked;
    w.folder = std::move(folder);
    return w;
}

// Sample data for the sidebar: five workspaces, the last two parked, one with no panes and one
// with a folder, plus a made-up resource history.
struct SidebarWorld {
    SidebarWorld() {
        StoreData d;
        PersistedWorkspaces pw;
        pw.workspaces = {
            workspace("a", "korvid",
                      {pane("p1", "server", "cargo watch -x run\nsecond line", PaneColor::Cyan),
                       pane("p2", "", "", PaneColor::Amber), pane("p3", "logs", "", std::nullopt)},
                      false, "/home/user/src/korvid"),
            workspace("b", "Website", {pane("p4", "", "", PaneColor::Violet)}),
            workspace("c", "A workspace with a rather long name", {}),
            workspace("d", "Old experiments", {pane("p5", "", "", std::nullopt)}, true),
            workspace("e", "Archive", {pane("p6", "", "", std::nullopt), pane("p7", "", "", std::nullopt)},
                      true),
        };
        // Must name the first workspace in the list, because snapshot() takes the front one as
        // active.
        pw.active_by_window = {{"main", "a"}};
        d.workspaces = pw;
        // The constructor body runs after the members are initialised, so dir already exists here.
        state = new AppState(LoadedStore{d, std::nullopt}, dir.path().toStdString());
        // Ninety samples computed from the index, so every run draws the same curves. The
        // processor load swings between 5 and 55 percent: i = 0 gives 30, and i = 11 is close to
        // the peak. Each amplitude is smaller than its base, so no value drops below zero.
        for (int i = 0; i < 90; ++i) {
            ResourceSample s;
            s.cores = 8;
            s.cpu_percent = float(30 + 25 * std::sin(i / 7.0));
            s.mem_total = 16'000'000'000;
            s.mem_used = uint64_t(7'400'000'000 + 600'000'000 * std::sin(i / 20.0));
            s.disk_read = 900'000 + 800'000 * std::sin(i / 5.0);
            s.disk_write = 200'000;
            s.net_down = 60'000 + 50'000 * std::cos(i / 4.0);
            s.net_up = 12'000;
            history.push_back(s);
        }
    }
    // Lists all workspaces under window main. front() needs at least one of them, which the
    // constructor guarantees.
    WindowSnapshot snapshot(bool parked_expanded) const {
        WindowSnapshot snap;
        snap.window_id = "main";
        snap.open_windows = {"main", "w2"};
        for (const Workspace& w : state->workspaces()) snap.window_workspaces.push_back(w);
        snap.active_workspace = snap.window_workspaces.front();
        snap.settings = state->store.settings;
        snap.resource_history = history;
        // A starting value that equals the registered page height; sidebar_page replaces it with
        // the window's real height.
        snap.viewport_height = 700;
        snap.parked_expanded = parked_expanded;
        return snap;
    }
    QTemporaryDir dir;
    AppState* state = nullptr;
    std::vector<ResourceSample> history;
};

// Built on first use by a page and never deleted. The pages share it, so they should alter their
// own snapshot and leave the world as it is.
SidebarWorld& world() {
    static SidebarWorld* w = new SidebarWorld;
    return *w;
}

using Adjust = std::function<void(WindowSnapshot&, QWidget* host)>;

// The sidebar beside an empty main area; rendered again once on screen, so
// that a popover is placed in its window.
QWidget* sidebar_page(Page& page, Adjust adjust = {}, const char* hover = nullptr) {
    // adjust edits the snapshot before the first render and may be empty. hover is kept as a bare
    // pointer until the shot runs, so it must point to something lasting, such as a literal.
    auto* host = new QWidget(page.parent());
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    auto* sidebar = new SidebarView(host);
    row->addWidget(sidebar);
    row->addStretch(1);
    // Shared because the callback below changes and renders the same snapshot after this function
    // has returned.
    auto snap = std::make_shared<WindowSnapshot>(world().snapshot(true));
    if (adjust) adjust(*snap, host);
    render_sidebar(*sidebar, *snap, page.theme(), *world().state);
    const Theme theme = page.theme();
    page.shot("window", [sidebar, snap, theme, hover]() -> QWidget* {
        snap->viewport_height = float(sidebar->window()->height());
        render_sidebar(*sidebar, *snap, theme, *world().state);
        // Lets the new layout settle, so the hover lands on the element's final position; the
        // second call lets the hover take effect before the picture.
        QApplication::processEvents();
        if (hover) Page::hover(find_element(sidebar, hover));
        QApplication::processEvents();
        return nullptr;
    });
    return host;
}

}  // namespace

KORVID_GALLERY_PAGE(
    "sidebar", [](Page& p) { return sidebar_page(p); }, QSize(560, 700));
KORVID_GALLERY_PAGE(
    "sidebar-hovered", [](Page& p) { return sidebar_page(p, {}, "ws:1"); }, QSize(560, 700));
KORVID_GALLERY_PAGE(
    "sidebar-metric-hovered", [](Page& p) { return sidebar_page(p, {}, "Disk"); }, QSize(560, 700));
KORVID_GALLERY_PAGE(
    "sidebar-renaming",
    [](Page& p) {
        return sidebar_page(p, [](WindowSnapshot& s, QWidget* host) {
            // Created once in adjust, so both renders use the same field. Its text repeats the
            // name of workspace b, which is the one being renamed.
            TextInput* field = new_workspace_name_input("Website", host);
            s.rename_editor = RenameEditor{EditTarget::RenameWorkspace("b"), field};
        });
    },
    QSize(560, 700));
// Workspace a is first in the list, so there is room for the menu under its row.
KORVID_GALLERY_PAGE(
    "sidebar-menu-below",
    [](Page& p) {
        return sidebar_page(p, [](WindowSnapshot& s, QWidget*) { s.popover = Popover::WorkspaceMenu("a"); });
    },
    QSize(560, 700));
// Workspace e is last, close to the bottom of the window, so its menu has to open upwards.
KORVID_GALLERY_PAGE(
    "sidebar-menu-above",
    [](Page& p) {
        return sidebar_page(p, [](WindowSnapshot& s, QWidget*) { s.popover = Popover::WorkspaceMenu("e"); });
    },
    QSize(560, 700));
KORVID_GALLERY_PAGE(
    "sidebar-confirm",
    [](Page& p) {
        return sidebar_page(p, [](WindowSnapshot& s, QWidget*) { s.popover = Popover::ConfirmDelete("a"); });
    },
    QSize(560, 700));
// sidebar_page asks for an expanded parked list; this turns it off before the first render.
KORVID_GALLERY_PAGE(
    "sidebar-parked-closed",
    [](Page& p) { return sidebar_page(p, [](WindowSnapshot& s, QWidget*) { s.parked_expanded = false; }); },
    QSize(560, 700));

}  // namespace korvid::gallery
