/*
 * Builds an AppState on a store made in memory and checks what calls do to the state, and whether
 * they notify listeners and schedule a save. The table tests hand rows to run_rows: a name, the
 * call, a check, the two expected flags (notified first, save scheduled second) and, where needed,
 * a setup whose own notifications and saves are not counted. The construction tests look at the
 * repairs made before any call. The saving tests at the end use a real directory and real time, so
 * they depend on kSaveDelayMs.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/test_util.h"
#include "state/ids.h"
#include "state_fixture.h"

namespace korvid {
namespace {

using namespace korvid::testing;

TEST(AppStateConstruction, FirstWorkspaceWhenTheStoreHasNone) {
    for (bool auto_color : {true, false}) {
        for (bool empty_record : {false, true}) {
            StoreData d;
            d.settings.workspaces.auto_color = auto_color;
            // The record has no workspaces but still names an active one for w9. The check of
            // active_by_window below compares the whole map, so this leftover entry has to be
            // gone.
            if (empty_record) d.workspaces = PersistedWorkspaces{{}, {{"w9", "gone"}}};
            d.pane_cwds["old"] = "/kept";
            StateUnderTest t(d);
            const auto& list = t.state->workspaces();
            ASSERT_EQ(list.size(), 1u);
            const Workspace& w = list[0];
            EXPECT_EQ(w.name, "Workspace 1");
            EXPECT_EQ(w.window_id, "main");
            ASSERT_EQ(w.panes.size(), 1u);
            // Cyan is expected with auto_color on and off, so the setting does not decide the
            // first pane's colour.
            EXPECT_EQ(w.panes[0].color, PaneColor::Cyan);
            EXPECT_EQ(w.active_pane_id, w.panes[0].id);
            EXPECT_EQ(t.state->store.workspaces->active_by_window, (TextMap{{"main", w.id}}));
            EXPECT_EQ(t.state->focus_request, w.panes[0].id);
            EXPECT_EQ(t.state->store.pane_cwds.at("old"), "/kept");
            EXPECT_FALSE(t.save_scheduled());
        }
    }
}

TEST(AppStateConstruction, ActiveWorkspacesAreRepaired) {
    StoreData d = sample_store();
    d.workspaces->active_by_window = {{"main", "wc"}, {"w3", "nothing"}};  // wc lives in w2
    StateUnderTest t(d);
    // main points at a workspace of another window, so it falls to wa, the first one in main. w2
    // had no entry and gets wc. w3 has no workspaces to choose from, so its entry is not touched.
    EXPECT_EQ(active_of(t, "main"), "wa");
    EXPECT_EQ(active_of(t, "w2"), "wc");
    EXPECT_EQ(active_of(t, "w3"), "nothing");  // left as it is
    // The request names the active pane of main's active workspace, here pa2 of wa, and not the
    // first pane.
    EXPECT_EQ(t.state->focus_request, "pa2");

    // No workspace in "main": no focus request.
    StoreData only_w2;
    only_w2.workspaces = PersistedWorkspaces{{workspace("wx", "w2", {pane("px")}, "px")}, {}};
    StateUnderTest t2(only_w2);
    EXPECT_FALSE(t2.state->focus_request);
    EXPECT_EQ(active_of(t2, "w2"), "wx");
}

TEST(AppStateWindows, WindowIdsAndNextWindowId) {
    StoreData d;
    d.workspaces = PersistedWorkspaces{{workspace("a", "w2", {}, {}), workspace("b", "main", {}, {}),
                                        workspace("c", "w10", {}, {}), workspace("d", "w2", {}, {})},
                                       {}};
    StateUnderTest t(d);
    // Ids are listed once, main first and the others in text order, which puts w10 before w2.
    EXPECT_EQ(t.state->window_ids(), (std::vector<std::string>{"main", "w10", "w2"}));

    struct Case {
        std::vector<std::string> open;
        std::string next;
    };
    // The answer is the lowest free number from 2 up, taken from open_windows alone: w2 is free in
    // the first row although workspaces a and d are stored for it. Gaps are filled, so main, w2
    // and w4 give w3.
    for (const auto& c : std::vector<Case>{{{"main"}, "w2"},
                                           {{"main", "w2", "w4"}, "w3"},
                                           {{"main", "w3"}, "w2"},
                                           {{}, "w2"},
                                           {{"w2", "w3", "w4", "w5"}, "w6"}}) {
        t.state->open_windows = c.open;
        EXPECT_EQ(t.state->next_window_id(), c.next);
    }
    t.state->open_windows = {"main"};
    t.state->register_window("w2");
    // Registering an id twice adds it once, and the order of the first registrations is kept. None
    // of this notifies.
    t.state->register_window("w2");
    t.state->register_window("main");
    EXPECT_EQ(t.state->open_windows, (std::vector<std::string>{"main", "w2"}));
    EXPECT_FALSE(t.notified());
}

TEST(AppStateWindows, WindowIdsWithoutWorkspaces) {
    StateUnderTest t;
    // Cleared after construction, because the constructor would fill an empty list with a first
    // workspace.
    t.state->store.workspaces->workspaces.clear();
    EXPECT_EQ(t.state->window_ids(), std::vector<std::string>{"main"});
}

TEST(AppStateWindows, WindowClosed) {
    auto open_w2 = [](AppState& s) {
        s.register_window("w2");
        s.settings_open["w2"] = true;
        s.sidebar_hidden.insert("w2");
    };
    // The value returned in these rows tells whether another window is still open: only the row
    // that closes the last one gets false, and there nothing is saved.
    run_rows({
        {"closing w2 moves its workspaces to main and keeps main's active one",
         [](AppState& s) { EXPECT_TRUE(s.window_closed("w2")); },
         [](const StateUnderTest& t) {
             EXPECT_EQ(ws(t, "wc").window_id, "main");
             EXPECT_EQ(active_of(t, "main"), "wa");
             EXPECT_EQ(active_of(t, "w2"), "wc");  // stays
             EXPECT_EQ(t.state->open_windows, std::vector<std::string>{"main"});
             EXPECT_FALSE(t.state->settings_open.count("w2"));
             EXPECT_FALSE(t.state->sidebar_hidden.count("w2"));
         },
         true, true, open_w2},
        {"closing main moves its workspaces to w2", [](AppState& s) { EXPECT_TRUE(s.window_closed("main")); },
         [](const StateUnderTest& t) {
             EXPECT_EQ(ws(t, "wa").window_id, "w2");
             EXPECT_EQ(ws(t, "wb").window_id, "w2");
             // w2 already had wc active, so the workspaces that arrive from main do not take its
             // place.
             EXPECT_EQ(active_of(t, "w2"), "wc");
         },
         true, true, open_w2},
        {"closing a window without workspaces still saves",
         [](AppState& s) { EXPECT_TRUE(s.window_closed("w5")); }, [](const StateUnderTest&) {}, true, true,
         [](AppState& s) { s.register_window("w5"); }},
        {"closing the last window moves nothing", [](AppState& s) { EXPECT_FALSE(s.window_closed("main")); },
         [](const StateUnderTest& t) {
             EXPECT_EQ(ws(t, "wa").window_id, "main");
             EXPECT_TRUE(t.state->open_windows.empty());
         },
         false, false},
        {"closing while quitting moves nothing", [](AppState& s) { EXPECT_TRUE(s.window_closed("w2")); },
         [](const StateUnderTest& t) { EXPECT_EQ(ws(t, "wc").window_id, "w2"); }, false, false,
         [=](AppState& s) {
             // w2 is registered before quitting is set. Workspaces then keep their window ids, so
             // the stored layout still has wc in w2.
             open_w2(s);
             s.quitting = true;
         }},
    });
}

TEST(AppStateWindows, RememberBounds) {
    const WindowBounds r{10, 20, 800, 600, false};
    // NaN is not equal to itself, so the rectangle from the setup counts as different when it
    // comes again, and a save is scheduled where an identical rectangle of numbers would schedule
    // none.
    const double nan = std::nan("");
    run_rows({
        {"new main window rectangle saves quietly", [=](AppState& s) { s.remember_bounds(false, "main", r); },
         [=](const StateUnderTest& t) { EXPECT_EQ(t.state->store.window_bounds.at("main"), r); }, false, true},
        {"pop-out rectangle goes to widgetBounds", [=](AppState& s) { s.remember_bounds(true, "Cpu", r); },
         [=](const StateUnderTest& t) {
             EXPECT_EQ(t.state->store.widget_bounds.at("Cpu"), r);
             EXPECT_TRUE(t.state->store.window_bounds.empty());
         },
         false, true},
        {"the same rectangle again changes nothing", [=](AppState& s) { s.remember_bounds(false, "main", r); },
         [](const StateUnderTest&) {}, false, false, [=](AppState& s) { s.remember_bounds(false, "main", r); }},
        {"a different maximized flag saves",
         [=](AppState& s) { s.remember_bounds(false, "main", {10, 20, 800, 600, true}); },
         [](const StateUnderTest& t) { EXPECT_TRUE(t.state->store.window_bounds.at("main").maximized); }, false,
         true, [=](AppState& s) { s.remember_bounds(false, "main", r); }},
        {"a NaN never equals", [=](AppState& s) { s.remember_bounds(false, "main", {nan, 0, 1, 1, false}); },
         [](const StateUnderTest&) {}, false, true,
         [=](AppState& s) { s.remember_bounds(false, "main", {nan, 0, 1, 1, false}); }},
    });
}

TEST(AppStateModes, EditorsAndPopovers) {
    auto in_w2 = [](AppState& s) { s.current_window = "w2"; };
    run_rows({
        {"begin_edit closes the popover and records the window",
         [](AppState& s) { s.begin_edit(EditTarget::EditPane("pa1")); },
         [](const StateUnderTest& t) {
             EXPECT_EQ(t.state->editing, EditTarget::EditPane("pa1"));
             EXPECT_EQ(t.state->editing_window, "w2");
             EXPECT_FALSE(t.state->popover);
         },
         true, false,
         [=](AppState& s) {
             // The popover opens while main is current and the window changes afterwards, so w2 in
             // editing_window can only come from begin_edit.
             s.open_popover(Popover::LayoutPicker());
             in_w2(s);
         }},
        {"toggle opens a popover and closes the editor",
         [](AppState& s) { s.toggle_popover(Popover::WorkspaceMenu("wa")); },
         [](const StateUnderTest& t) {
             EXPECT_EQ(t.state->popover, Popover::WorkspaceMenu("wa"));
             EXPECT_EQ(t.state->popover_window, "w2");
             EXPECT_FALSE(t.state->editing);
         },
         true, false,
         [=](AppState& s) {
             s.begin_edit(EditTarget::RenameWorkspace("wa"));
             in_w2(s);
         }},
        {"toggle of the same menu closes it", [](AppState& s) { s.toggle_popover(Popover::WorkspaceMenu("wa")); },
         [](const StateUnderTest& t) { EXPECT_FALSE(t.state->popover); }, true, false,
         [](AppState& s) { s.toggle_popover(Popover::WorkspaceMenu("wa")); }},
        {"toggle of another workspace's menu replaces it",
         [](AppState& s) { s.toggle_popover(Popover::WorkspaceMenu("wb")); },
         [](const StateUnderTest& t) { EXPECT_EQ(t.state->popover, Popover::WorkspaceMenu("wb")); }, true, false,
         [](AppState& s) { s.toggle_popover(Popover::WorkspaceMenu("wa")); }},
        {"toggle of the confirmation replaces the menu",
         [](AppState& s) { s.toggle_popover(Popover::ConfirmDelete("wa")); },
         [](const StateUnderTest& t) { EXPECT_EQ(t.state->popover, Popover::ConfirmDelete("wa")); }, true, false,
         [](AppState& s) { s.toggle_popover(Popover::WorkspaceMenu("wa")); }},
        {"toggle of the layout picker from another window closes it",
         [](AppState& s) { s.toggle_popover(Popover::LayoutPicker()); },
         [](const StateUnderTest& t) {
             EXPECT_FALSE(t.state->popover);
             // The window takes no part in the comparison: a picker opened in main is closed from
             // w2. popover_window is updated all the same, even though no popover is open any
             // more.
             EXPECT_EQ(t.state->popover_window, "w2");
         },
         true, false,
         [=](AppState& s) {
             s.toggle_popover(Popover::LayoutPicker());
             in_w2(s);
         }},
        {"open_popover keeps the editor", [](AppState& s) { s.open_popover(Popover::ConfirmDelete("wb")); },
         [](const StateUnderTest& t) {
             EXPECT_EQ(t.state->popover, Popover::ConfirmDelete("wb"));
             // Unlike toggle_popover, open_popover leaves the editor open, so an editor and a
             // popover can exist together.
             EXPECT_EQ(t.state->editing, EditTarget::EditPane("pa1"));
         },
         true, false, [](AppState& s) { s.begin_edit(EditTarget::EditPane("pa1")); }},
        {"close_popover with none open does not notify", [](AppState& s) { s.close_popover(); },
         [](const StateUnderTest& t) { EXPECT_FALSE(t.state->popover); }, false, false},
        {"close_popover keeps the popover's window", [](AppState& s) { s.close_popover(); },
         [](const StateUnderTest& t) {
             EXPECT_FALSE(t.state->popover);
             EXPECT_EQ(t.state->popover_window, "main");
         },
         true, false, [](AppState& s) { s.open_popover(Popover::LayoutPicker()); }},
        {"end_edit without refocus leaves the focus request",
         [](AppState& s) { s.end_edit(false); },
         [](const StateUnderTest& t) {
             EXPECT_FALSE(t.state->editing);
             EXPECT_EQ(t.state->editing_window, "main");
             EXPECT_EQ(t.state->focus_request, "elsewhere");
         },
         true, false,
         [](AppState& s) {
             s.begin_edit(EditTarget::EditPane("pa1"));
             // Set after begin_edit, so that a change made by begin_edit cannot hide what end_edit
             // does to the request.
             s.focus_request = "elsewhere";
         }},
        {"end_edit with refocus asks for the active pane", [](AppState& s) { s.end_edit(true); },
         [](const StateUnderTest& t) { EXPECT_EQ(t.state->focus_request, "pa2"); }, true, false,
         [](AppState& s) { s.focus_request.reset(); }},
        {"toggle_sidebar hides the current window's sidebar", [](AppState& s) { s.toggle_sidebar(); },
         [](const StateUnderTest& t) { EXPECT_EQ(t.state->sidebar_hidden, std::set<std::string>{"w2"}); }, true,
         false, in_w2},
        {"toggle_sidebar twice shows it again", [](AppState& s) { s.toggle_sidebar(); },
         [](const StateUnderTest& t) { EXPECT_TRUE(t.state->sidebar_hidden.empty()); }, true, false,
         [](AppState& s) { s.toggle_sidebar(); }},
        {"toggle_settings opens an absent entry", [](AppState& s) { s.toggle_settings(); },
         [](const StateUnderTest& t) { EXPECT_TRUE(t.state->settings_open.at("main")); }, true, false},
    });
}

// Gives the file's inode number, or nothing when stat fails. Two missing files would compare
// equal, so the caller has to make sure first that the file exists.
std::optional<ino_t> inode_of(const std::filesystem::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return std::nullopt;
    return st.st_ino;
}

TEST(AppStateSaving, ChangesInABurstAreWrittenOnce) {
    StateUnderTest t;
    const auto store = std::filesystem::path(t.dir.path().toStdString()) / kStoreFileName;
    for (int i = 0; i < 10; ++i) {
        // Ten renames with 30 ms between them spread over about 300 ms. No file may exist right
        // after the loop, so no rename writes by itself.
        t.state->rename_pane("pa1", "name " + std::to_string(i));
        spin(30);
    }
    EXPECT_FALSE(std::filesystem::exists(store));
    ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(store); }, 10000));
    const auto first = inode_of(store);
    // Twice the delay leaves time for a second save to run, if one were still pending, before the
    // inode is compared.
    spin(2 * kSaveDelayMs);
    EXPECT_EQ(inode_of(store), first);  // every write renames a new file into place
    auto loaded = load_store_in(t.dir.path().toStdString());
    EXPECT_EQ(loaded.data.workspaces->workspaces.at(0).panes.at(0).name, "name 9");
    // One entry means that only the store file remains: the new file of the write has been renamed
    // into place, with nothing left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.dir.path().toStdString()), {}), 1);
}

TEST(AppStateSaving, DroppedStateWritesNothing) {
    QTemporaryDir dir;
    {
        // The state is destroyed inside this block with its save still pending. Destruction drops
        // that save and does not flush it, so a caller who needs the data on disk must have it
        // written before letting go of the state.
        AppState state(LoadedStore{sample_store(), std::nullopt}, dir.path().toStdString());
        state.rename_pane("pa1", "x");
    }
    spin(2 * kSaveDelayMs);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.path().toStdString()) / kStoreFileName));
}

}  // namespace
}  // namespace korvid
