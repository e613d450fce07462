// Gallery pages of the pane grid: every layout with one to six panes running
// /bin/sh, the layout picker, the pane editor, the focused look, the parked
// view, the update banner and the empty states.

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "gallery.h"
#include "layout/layout.h"
#include "state/app_state.h"
#include "state/construction.h"
#include "state/live_terminals.h"
#include "terminal-view/widgets/view.h"
#include "ui/glue/window_snapshot.h"
#include "ui/panes/panes_view.h"
#include "ui/parts/element_id.h"
#include "ui/text_input/text_input.h"

namespace korvid::gallery {
namespace {

// On the first call the lambda behind once points HOME and PS1 of the whole process at an empty
// folder and a fixed prompt. demo() calls this before it creates a state, so processes started
// from then on inherit both values and the pictures do not depend on the user's own home.
const QString& scratch_dir() {
    // Removed with everything saved in it when statics are destroyed at exit.
    static QTemporaryDir dir;
    static bool once = [] {
        QDir().mkpath(dir.path() + "/home");
        qputenv("HOME", (dir.path() + "/home").toUtf8());
        qputenv("PS1", "$ ");
        return true;
    }();
    (void)once;
    // Kept as a static because the function returns a reference, and dir.path() yields a
    // temporary.
    static const QString path = dir.path();
    return path;
}

// Takes the colour second, while Pane itself is filled in the order id, name, note, colour.
Pane pane(std::string id, std::optional<PaneColor> color, std::string name = {}, std::string note = {}) {
    return Pane{std::move(id), std::move(name), std::move(note), color};
}

// A main area over its own application state, rendered after every change.
struct Demo {
    // Both pointers are filled in by demo(). The area is a child of the holder widget, so render()
    // must not be called once that widget is gone.
    AppState* state = nullptr;
    PanesView* area = nullptr;
    Theme theme;
    // Pages set focused and editor by hand; snapshot() copies them as they are, without asking
    // where the keyboard focus really is.
    std::set<std::string> focused;
    std::optional<PaneEditorInputs> editor;

    // Builds the view's input afresh from the state of window main and the fields above. With no
    // active workspace the optional stays empty, which the no-workspaces shot depends on.
    WindowSnapshot snapshot() const {
        WindowSnapshot s;
        s.window_id = "main";
        if (auto id = state->active_workspace_id("main"))
            if (const Workspace* w = state->find_workspace(*id)) s.active_workspace = *w;
        if (state->popover && state->popover_window == "main") s.popover = state->popover;
        s.open_windows = state->open_windows;
        s.pane_editor = editor;
        s.update_status = state->update_status;
        // Folders are looked up for a parked workspace only, and a pane without one gets no entry
        // in the map.
        if (s.active_workspace && s.active_workspace->parked)
            for (const auto& p : s.active_workspace->panes)
                if (auto f = pane_folder(*state, p.id)) s.pane_folders[p.id] = *f;
        // The pointer may be null, and then no terminal views are passed. Otherwise the views of
        // all live terminals go in, not just those of the active workspace.
        if (auto* shells = live_terminals_of(*state))
            for (const auto& [id, live] : shells->terminals()) s.terminal_views[id] = live.view();
        s.focused_panes = focused;
        s.show_update_banner = true;
        s.sidebar_hidden = state->sidebar_hidden.contains("main");
        // A window with no entry counts as having its settings closed; the contains() test comes
        // first because at() would throw.
        s.settings_open = state->settings_open.contains("main") && state->settings_open.at("main");
        return s;
    }
    void render() { render_panes(*area, snapshot(), theme, *state); }
};

// Returns the holder for the page to show. The changed connection shares ownership of the Demo, so
// it stays alive when out is null; a page that wants to alter it in a later shot passes out.
QWidget* demo(Page& page, std::vector<Workspace> workspaces, std::shared_ptr<Demo>* out = nullptr) {
    auto* holder = new QWidget(page.parent());
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    StoreData data;
    data.settings.terminal.shell = "/bin/sh";
    PersistedWorkspaces pw;
    pw.workspaces = std::move(workspaces);
    // The first workspace becomes the active one of window main; an empty list leaves the window
    // without an entry.
    if (!pw.workspaces.empty()) pw.active_by_window["main"] = pw.workspaces.front().id;
    data.workspaces = pw;
    auto d = std::make_shared<Demo>();
    d->theme = page.theme();
    d->state = create_app_state(LoadedStore{std::move(data), std::nullopt},
                                (scratch_dir() + "/state").toStdString(), {}, holder);
    d->state->register_window("main");
    d->area = new PanesView(holder);
    column->addWidget(d->area);
    // Connected only after area is set, because render() dereferences it. Using holder as the
    // context ends the connection with the widget, and the explicit render below draws the state
    // as it stands before any signal.
    QObject::connect(d->state, &Entity::changed, holder, [d] { d->render(); });
    d->render();
    if (out) *out = d;
    return holder;
}

Workspace workspace(std::string id, std::string name, std::vector<Pane> panes, LayoutKind layout,
                    bool parked = false) {
    Workspace w;
    w.id = std::move(id);
    w.name = std::move(name);
    w.panes = std::move(panes);
    w.layout = layout;
    w.parked = parked;
    // Reads w.panes, since the parameter has already been moved from. Without panes the active id
    // keeps its default.
    if (!w.panes.empty()) w.active_pane_id = w.panes.front().id;
    return w;
}

// Takes n from 0 to 6, as the two tables hold six entries each. Ids count up from p0, so panes(3)
// gives p0 named server, p1 with neither name nor note, and p2 with a two-line note. Index 4 is
// the one pane without a colour.
std::vector<Pane> panes(int n) {
    static const char* names[] = {"server", "", "tests", "logs", "", "db"};
    static const char* notes[] = {"npm run dev on :5173", "", "watch mode\r\nthen commit", "", "", ""};
    std::vector<Pane> out;
    for (int i = 0; i < n; ++i)
        out.push_back(pane("p" + std::to_string(i), i == 4 ? std::nullopt : std::optional(PaneColor(i % 8)),
                           names[i], notes[i]));
    return out;
}

// qWait keeps the event loop running, so shell output can arrive and be painted, which a plain
// sleep would block. It is a fixed delay and does not check that a prompt has appeared.
void wait_for_prompts() {
    QTest::qWait(250);
}

// One page per layout, one shot per pane count.
void register_layout_pages() {
    static const std::pair<LayoutKind, const char*> kinds[] = {
        {LayoutKind::Auto, "auto"},
        {LayoutKind::Columns, "columns"},
        {LayoutKind::Rows, "rows"},
        {LayoutKind::Grid, "grid"},
        {LayoutKind::Quarters, "quarters"},
        {LayoutKind::MainLeft, "main-left"},
        {LayoutKind::MainRight, "main-right"},
        {LayoutKind::MainTop, "main-top"},
    };
    for (const auto& [kind, name] : kinds) {
        // A plain local copy, so the page builder captures a value and not a structured binding.
        const LayoutKind k = kind;
        register_page(std::string("panes-") + name,
                      [k](Page& page) {
                          // demo() fills the inner pointer; the outer one is a shared slot that
                          // the shot callbacks keep after this builder has returned.
                          auto d = std::make_shared<std::shared_ptr<Demo>>();
                          QWidget* w = demo(page, {workspace("w1", "api", panes(1), k)}, d.get());
                          for (int n = 1; n <= 6; ++n)
                              page.shot_then(QString::number(n), [d, n] {
                                  // Counts from the single pane the builder made: the shot named 4
                                  // adds three terminals. The number is right only on a freshly
                                  // built page, not on top of an earlier shot.
                                  for (int i = 1; i < n; ++i) (*d)->state->new_terminal();
                                  (*d)->focused = {"p0"};
                                  (*d)->render();
                                  wait_for_prompts();
                              });
                          return w;
                      },
                      {1000, 620});
    }
}

// The initialiser makes the registration run during static initialisation; the comma operator
// supplies a bool, as the call returns nothing.
const bool layout_pages = (register_layout_pages(), true);

KORVID_GALLERY_PAGE(
    "panes-picker",
    [](Page& page) {
        auto d = std::make_shared<std::shared_ptr<Demo>>();
        QWidget* w = demo(page, {workspace("w1", "api", panes(3), LayoutKind::MainLeft)}, d.get());
        // Toggling opens the picker because a new state has no popover open. There is no render()
        // here, so the redraw relies on the changed signal that demo() connected.
        page.shot_then("open", [d] {
            (*d)->state->toggle_popover(Popover::LayoutPicker());
            wait_for_prompts();
        });
        return w;
    },
    QSize{1000, 620});

KORVID_GALLERY_PAGE(
    "panes-editor",
    [](Page& page) {
        auto d = std::make_shared<std::shared_ptr<Demo>>();
        QWidget* w = demo(page, {workspace("w1", "api", panes(4), LayoutKind::Columns)}, d.get());
        // Four columns in a page 1000 pixels wide leave each pane at most 250 for the editor. Both
        // fields start empty because panes() gives p1 no name or note.
        page.shot_then("narrow-slot", [d] {
            auto& demo = **d;
            demo.state->begin_edit(EditTarget::EditPane("p1"));
            auto* name = new_pane_name_input("", 2, demo.area);
            auto* note = new_pane_note_input("", demo.area);
            demo.editor = PaneEditorInputs{"p1", name, note};
            demo.render();
            // Focus comes after render(), once the snapshot has handed the fields to the view.
            name->focus();
            wait_for_prompts();
        });
        return w;
    },
    QSize{1000, 620});

KORVID_GALLERY_PAGE(
    "panes-parked",
    [](Page& page) {
        auto ps = panes(3);
        ps[1].note =
            "a longer note that wraps onto a second line because it goes on about what was left "
            "half done in this terminal";
        // The parked flag is also what makes snapshot() collect the folder of each pane.
        Workspace w = workspace("w1", "research", ps, LayoutKind::Grid, true);
        w.folder = "/home/me/projects/research";
        page.shot("rest");
        return demo(page, {w});
    },
    QSize{900, 560});

KORVID_GALLERY_PAGE(
    "panes-banner",
    [](Page& page) {
        auto d = std::make_shared<std::shared_ptr<Demo>>();
        QWidget* w = demo(page, {workspace("w1", "api", panes(2), LayoutKind::Columns)}, d.get());
        const std::pair<const char*, UpdateStatus> statuses[] = {
            {"available", UpdateStatus::Available{"1.5.0", ""}},
            {"downloading", UpdateStatus::Downloading{42}},
            {"failed", UpdateStatus::Failed{"the download's SHA-512 did not match"}},
        };
        // Each callback copies its status, because the array is local and is gone by the time the
        // shots run.
        for (const auto& [name, status] : statuses)
            page.shot_then(name, [d, status = status] {
                (*d)->state->update_status = status;
                (*d)->render();
                wait_for_prompts();
            });
        return w;
    },
    QSize{900, 400});

KORVID_GALLERY_PAGE(
    "panes-empty",
    [](Page& page) {
        auto d = std::make_shared<std::shared_ptr<Demo>>();
        QWidget* w = demo(page, {workspace("w1", "empty workspace", {}, LayoutKind::Quarters)}, d.get());
        page.shot("no-terminals");
        // Giving w1 to another window leaves main with nothing to show, and the active workspaces
        // are then recomputed before snapshot() asks for the one of main.
        page.shot_then("no-workspaces", [d] {
            auto& s = *(*d)->state;
            s.workspace_mut("w1")->window_id = "elsewhere";
            s.fix_active_workspaces();
            (*d)->render();
        });
        page.shot_then("settings-sidebar-hidden", [d] {
            auto& s = *(*d)->state;
            s.sidebar_hidden.insert("main");
            s.settings_open["main"] = true;
            (*d)->render();
        });
        return w;
    },
    QSize{900, 400});

}  // namespace
}  // namespace korvid::gallery
