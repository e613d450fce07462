/*
 * Checks how the workspace and pane operations of AppState change the stored data, the focus
 * request, the popover, the settings page and the shells. Every test but AutoColourSequence is a
 * table: run_rows builds a new sample state per row, applies the row's optional preparation,
 * clears what that left pending, and then makes the call. The row's check looks at the result, and
 * its two booleans say whether a notification is pending and a save is scheduled. Rows therefore
 * do not depend on their order. AutoColourSequence keeps one state through many calls, because a
 * new colour depends on the panes already there.
 */
#include <gtest/gtest.h>

#include "state_fixture.h"

namespace korvid {
namespace {

using namespace korvid::testing;
using Ids = std::vector<std::string>;

// Contrasts the two ways to add a workspace: new_workspace works for the user in the current
// window and takes the focus, while new_workspace_in_window fills a named window and leaves the
// focus alone. The preparation, the last member of a row, sets values the call must change or must
// keep, so that either outcome shows.
TEST(WorkspaceOps, NewWorkspace) {
    run_rows({
        {"new_workspace: in the current window, selected, with a cyan pane and a shell",
         [](AppState& s) { s.new_workspace(); },
         [](const StateUnderTest& t) {
             const Workspace& w = t.state->workspaces().back();
             EXPECT_EQ(w.name, "Workspace 4");  // three existed, whatever their names
             EXPECT_EQ(w.window_id, "w2");
             // A failed ASSERT returns from this lambda only, before panes[0] is read; run_rows
             // still compares the row's two booleans.
             ASSERT_EQ(w.panes.size(), 1u);
             // Cyan is given although pa1 in wa has it already: colours are chosen among the panes
             // of the same workspace.
             EXPECT_EQ(w.panes[0].color, PaneColor::Cyan);
             EXPECT_EQ(w.active_pane_id, w.panes[0].id);
             EXPECT_EQ(active_of(t, "w2"), w.id);
             EXPECT_EQ(t.state->focus_request, w.panes[0].id);
             // at() throws when the window has no entry; the preparation made one, set to true, so
             // this shows that the call closed the page.
             EXPECT_FALSE(t.state->settings_open.at("w2"));
             EXPECT_FALSE(t.state->popover);
             EXPECT_TRUE(t.host.running.count(w.panes[0].id));
         },
         true, true,
         [](AppState& s) {
             s.current_window = "w2";
             s.settings_open["w2"] = true;
             s.open_popover(Popover::LayoutPicker());
         }},
        {"new_workspace without auto colour: uncoloured pane", [](AppState& s) { s.new_workspace(); },
         [](const StateUnderTest& t) { EXPECT_FALSE(t.state->workspaces().back().panes[0].color); }, true,
         true, [](AppState& s) { s.store.settings.workspaces.auto_color = false; }},
        {"new_workspace_in_window: no focus, settings page and popover untouched",
         [](AppState& s) { s.new_workspace_in_window("w7"); },
         [](const StateUnderTest& t) {
             const Workspace& w = t.state->workspaces().back();
             EXPECT_EQ(w.window_id, "w7");
             EXPECT_EQ(active_of(t, "w7"), w.id);
             // Only w7 gets a new active workspace; the window the user is in keeps its own.
             EXPECT_EQ(active_of(t, "main"), "wa");
             EXPECT_EQ(t.state->focus_request, "kept");
             EXPECT_TRUE(t.state->popover);
             EXPECT_TRUE(t.state->settings_open.at("main"));
             // StateUnderTest sets the counter back to 0 after its own start, so the 1 is the
             // request made by this call.
             EXPECT_EQ(t.host.start_calls, 1);
         },
         true, true,
         [](AppState& s) {
             s.focus_request = "kept";
             s.settings_open["main"] = true;
             s.open_popover(Popover::LayoutPicker());
         }},
    });
}

TEST(WorkspaceOps, DeleteWorkspace) {
    run_rows({
        {"kills its shells, forgets its folders, repairs the active workspace",
         [](AppState& s) { s.delete_workspace("wa"); },
         [](const StateUnderTest& t) {
             EXPECT_FALSE(t.state->find_workspace("wa"));
             // The fake host records an id only if its shell was running, in the order asked for,
             // so this also fixes the pane order. The extra parentheses keep the commas inside the
             // braces from splitting the macro's arguments.
             EXPECT_EQ(t.host.killed, (Ids{"pa1", "pa2", "pa3"}));
             // The folders of pa1 and pa2 go with their workspace; pa3 had none. The entry of
             // another workspace must survive.
             EXPECT_EQ(t.state->store.pane_cwds, (TextMap{{"pc1", "/x"}}));
             EXPECT_EQ(active_of(t, "main"), "wb");
             EXPECT_EQ(t.state->focus_request, "pa2");  // not touched
         },
         true, true},
        {"the last workspace of a window leaves it empty", [](AppState& s) { s.delete_workspace("wc"); },
         [](const StateUnderTest& t) {
             // The stored entry for w2 still names the deleted wc, as the next check shows, yet
             // active_workspace_id gives nothing. Code that reads active_by_window directly must
             // expect such stale ids.
             EXPECT_EQ(t.state->active_workspace_id("w2"), std::nullopt);
             EXPECT_EQ(active_of(t, "w2"), "wc");
             EXPECT_TRUE(t.host.killed.empty());  // parked: no shell ran
         },
         true, true},
        {"unknown id still notifies and saves", [](AppState& s) { s.delete_workspace("nope"); },
         [](const StateUnderTest& t) { EXPECT_EQ(t.state->workspaces().size(), 3u); }, true, true},
    });
}

// A name is first cut to 60 characters and then trimmed, and a blank result leaves the old name
// without notifying or saving. The order shows in the row with 60 blanks before "late": the cut
// leaves only blanks, so nothing changes, whereas trimming first would have stored "late". With 59
// x and " tail", the cut keeps the x and one blank, and the trim drops that blank.
TEST(WorkspaceOps, RenameWorkspace) {
    const std::string seventy(70, 'x');
    std::string kanji;
    // 65 characters of three bytes make 195 bytes; the expected name is the first 60 * 3 = 180
    // bytes, which ends on a character boundary.
    for (int i = 0; i < 65; ++i) kanji += "\u6f22";
    auto named = [](std::string name) {
        // The name is captured by value, because the check runs after named() has returned and its
        // parameter is gone.
        return [name](const StateUnderTest& t) { EXPECT_EQ(ws(t, "wa").name, name); };
    };
    run_rows({
        {"trimmed", [](AppState& s) { s.rename_workspace("wa", "  Build\t\n"); }, named("Build"), true, true},
        {"Unicode white space trimmed",
         [](AppState& s) { s.rename_workspace("wa", "\u3000\u00a0Docs\u2003\u2029"); }, named("Docs"), true,
         true},
        {"blank ignored", [](AppState& s) { s.rename_workspace("wa", " \u3000 "); }, named("Name wa"), false,
         false},
        {"70 characters keep 60", [=](AppState& s) { s.rename_workspace("wa", seventy); },
         named(std::string(60, 'x')), true, true},
        {"three-byte characters count as one", [=](AppState& s) { s.rename_workspace("wa", kanji); },
         named(kanji.substr(0, 60 * 3)), true, true},
        {"cut, then trimmed: no blank left at the cut",
         [](AppState& s) { s.rename_workspace("wa", std::string(59, 'x') + " tail"); },
         named(std::string(59, 'x')), true, true},
        {"cut to blanks only: ignored",
         [](AppState& s) { s.rename_workspace("wa", std::string(60, ' ') + "late"); }, named("Name wa"), false,
         false},
        {"unknown id", [](AppState& s) { s.rename_workspace("nope", "x"); }, named("Name wa"), false, false},
    });
}

// Selecting a workspace and setting its folder differ in how they treat an unknown id:
// select_workspace stores it and saves, while set_workspace_folder does nothing. A folder is
// stored exactly as given, blanks and "~" included, and an empty text clears it.
TEST(WorkspaceOps, SelectAndFolder) {
    run_rows({
        {"select sets the current window's active workspace and focus",
         [](AppState& s) { s.select_workspace("wb"); },
         [](const StateUnderTest& t) {
             EXPECT_EQ(active_of(t, "main"), "wb");
             EXPECT_EQ(t.state->focus_request, "pb1");
             EXPECT_FALSE(t.state->settings_open.at("main"));
             EXPECT_FALSE(t.state->popover);
             // Selecting closes the settings page and the popover but leaves an edit in progress
             // open, here the one begun for pa1.
             EXPECT_TRUE(t.state->editing);
         },
         true, true,
         [](AppState& s) {
             s.settings_open["main"] = true;
             s.begin_edit(EditTarget::EditPane("pa1"));
             s.open_popover(Popover::LayoutPicker());
         }},
        {"select of an unknown id is stored unverified, focus unchanged",
         [](AppState& s) { s.select_workspace("nope"); },
         [](const StateUnderTest& t) {
             EXPECT_EQ(active_of(t, "main"), "nope");
             // With no such workspace there is no pane to focus, so the request the fresh state
             // began with stays.
             EXPECT_EQ(t.state->focus_request, "pa2");
         },
         true, true},
        {"folder set unchanged", [](AppState& s) { s.set_workspace_folder("wb", "  ~/src "); },
         [](const StateUnderTest& t) { EXPECT_EQ(ws(t, "wb").folder, "  ~/src "); }, true, true},
        {"folder cleared", [](AppState& s) { s.set_workspace_folder("wb", ""); },
         [](const StateUnderTest& t) { EXPECT_EQ(ws(t, "wb").folder, ""); }, true, true,
         [](AppState& s) { s.set_workspace_folder("wb", "/srv"); }},
        {"folder of unknown id", [](AppState& s) { s.set_workspace_folder("nope", "/x"); },
         [](const StateUnderTest&) {}, false, false},
    });
}

// A move changes only which window a workspace belongs to; its panes and shells go on as they
// were. Both windows need a valid active workspace afterwards, so the old one falls back and the
// new one takes the workspace that arrived. A move to the same window or of an unknown id stops
// before the popover is closed.
TEST(WorkspaceOps, MoveWorkspaceToWindow) {
    run_rows({
        {"moves, falls back in the old window, activates in the new",
         [](AppState& s) { s.move_workspace_to_window("wa", "w2"); },
         [](const StateUnderTest& t) {
             EXPECT_EQ(ws(t, "wa").window_id, "w2");
             // wb is the only workspace left in main once wa has gone.
             EXPECT_EQ(active_of(t, "main"), "wb");
             // The arriving workspace displaces wc, which stays in w2 but is no longer its active
             // one.
             EXPECT_EQ(active_of(t, "w2"), "wa");
             EXPECT_EQ(t.state->focus_request, "pa2");
             EXPECT_FALSE(t.state->popover);
             EXPECT_TRUE(t.host.killed.empty());
         },
         true, true, [](AppState& s) { s.open_popover(Popover::WorkspaceMenu("wa")); }},
        {"a workspace without active pane drops the focus request",
         [](AppState& s) { s.move_workspace_to_window("wb", "w2"); },
         [](const StateUnderTest& t) { EXPECT_FALSE(t.state->focus_request); }, true, true,
         [](AppState& s) { s.workspace_mut("wb")->active_pane_id.reset(); }},
        {"to its own window: nothing", [](AppState& s) { s.move_workspace_to_window("wa", "main"); },
         [](const StateUnderTest& t) { EXPECT_TRUE(t.state->popover); }, false, false,
         [](AppState& s) { s.open_popover(Popover::WorkspaceMenu("wa")); }},
        {"unknown id: nothing", [](AppState& s) { s.move_workspace_to_window("nope", "w2"); },
         [](const StateUnderTest&) {}, false, false},
        {"to a new window: the smallest free id, registered",
         [](AppState& s) { EXPECT_EQ(s.move_workspace_to_new_window("wb"), "w3"); },
         [](const StateUnderTest& t) {
             // main and w2 are in use, so w3 is the smallest free id. The call returns it, which
             // the row checks while making the call.
             EXPECT_EQ(ws(t, "wb").window_id, "w3");
             EXPECT_EQ(t.state->open_windows, (Ids{"main", "w2", "w3"}));
         },
         true, true, [](AppState& s) { s.register_window("w2"); }},
    });
}

// Parking ends the shells of a workspace but keeps its panes and their folders; unparking starts
// shells for them again. An unknown id still takes the common path that notifies and saves, but
// kills nothing.
TEST(WorkspaceOps, ParkAndUnpark) {
    run_rows({
        {"parking refreshes every folder first, then kills only its shells",
         [](AppState& s) { s.set_parked("wa", true); },
         [](const StateUnderTest& t) {
             EXPECT_TRUE(ws(t, "wa").parked);
             EXPECT_EQ(t.host.refresh_calls, 1);
             EXPECT_EQ(t.host.killed, (Ids{"pa1", "pa2", "pa3"}));
             // The sample folder was "/tmp", and the fake host writes "/now/" plus the id only for
             // shells still running. The new value thus proves that the refresh came before the
             // kill; in the other order "/tmp" would remain.
             EXPECT_EQ(t.state->store.pane_cwds.at("pa1"), "/now/pa1");  // kept for unparking
             // pb1 had no folder in the sample and its workspace is not parked, so this entry
             // shows that the refresh reaches beyond wa.
             EXPECT_EQ(t.state->store.pane_cwds.at("pb1"), "/now/pb1");
             EXPECT_TRUE(t.host.running.count("pb1"));
         },
         true, true},
        {"unparking starts the shells", [](AppState& s) { s.set_parked("wc", false); },
         [](const StateUnderTest& t) {
             EXPECT_FALSE(ws(t, "wc").parked);
             // wc was parked when the fixture started its shells, so pc1 can only be running
             // because of this call.
             EXPECT_TRUE(t.host.running.count("pc1"));
         },
         true, true},
        {"unknown id still notifies and saves", [](AppState& s) { s.set_parked("nope", true); },
         [](const StateUnderTest& t) { EXPECT_TRUE(t.host.killed.empty()); }, true, true},
        {"a killed shell's late exit leaves its pane", [](AppState& s) { s.pane_exited("pa1"); },
         [](const StateUnderTest& t) {
             // The preparation parks wa, which kills pa1's shell, and the exit is reported
             // afterwards. It must not count as a shell that ended by itself, which would close
             // the pane, or parking would empty the workspace.
             EXPECT_EQ(pane_ids(ws(t, "wa")), (Ids{"pa1", "pa2", "pa3"}));
         },
         false, false, [](AppState& s) { s.set_parked("wa", true); }},
    });
}

// A split ratio is held between 0.2 and 0.8: 0.95 becomes 0.8 and 0.1 becomes 0.2. NaN cannot be
// brought into a range, so it is ignored and the split stays unset. An unset split is an empty
// optional, not a number.
TEST(WorkspaceOps, SplitAndLayout) {
    auto split_is = [](std::optional<double> v) {
        return [v](const StateUnderTest& t) { EXPECT_EQ(ws(t, "wa").split, v); };
    };
    run_rows({
        {"ratio kept", [](AppState& s) { s.set_split("wa", 0.35); }, split_is(0.35), true, true},
        {"0.95 stores 0.8", [](AppState& s) { s.set_split("wa", 0.95); }, split_is(0.8), true, true},
        {"0.1 stores 0.2", [](AppState& s) { s.set_split("wa", 0.1); }, split_is(0.2), true, true},
        {"NaN ignored", [](AppState& s) { s.set_split("wa", std::nan("")); }, split_is(std::nullopt), false,
         false},
        {"unknown id", [](AppState& s) { s.set_split("nope", 0.5); }, split_is(std::nullopt), false, false},
        {"clear_split even when none is set", [](AppState& s) { s.clear_split("wa"); },
         split_is(std::nullopt), true, true},
        {"layout choice clears the split and closes the picker",
         [](AppState& s) { s.set_layout("wa", LayoutKind::MainTop); },
         [](const StateUnderTest& t) {
             EXPECT_EQ(ws(t, "wa").layout, LayoutKind::MainTop);
             // The old ratio belonged to the previous layout; the preparation set 0.3 so that the
             // reset can be seen.
             EXPECT_FALSE(ws(t, "wa").split);
             EXPECT_FALSE(t.state->popover);
         },
         true, true,
         [](AppState& s) {
             s.set_split("wa", 0.3);
             s.open_popover(Popover::LayoutPicker());
         }},
        {"layout of a deleted workspace only closes the picker",
         [](AppState& s) { s.set_layout("nope", LayoutKind::Grid); },
         [](const StateUnderTest& t) { EXPECT_FALSE(t.state->popover); }, true, false,
         [](AppState& s) { s.open_popover(Popover::LayoutPicker()); }},
    });
}

// A new terminal needs an active workspace in the current window that is not parked. Without one
// the call ends early: no pane, no start request, no notification and no save.
TEST(PaneOps, NewTerminal) {
    run_rows({
        {"appends to the current window's active workspace with the first free colour",
         [](AppState& s) { s.new_terminal(); },
         [](const StateUnderTest& t) {
             const Workspace& w = ws(t, "wa");
             ASSERT_EQ(w.panes.size(), 4u);
             EXPECT_EQ(w.panes[3].color, PaneColor::Blue);  // cyan and green are taken
             EXPECT_EQ(w.active_pane_id, w.panes[3].id);
             // The new pane is both the active one of its workspace and the focus request; the
             // first is stored data, the second tells where the keyboard should go.
             EXPECT_EQ(t.state->focus_request, w.panes[3].id);
             EXPECT_TRUE(t.host.running.count(w.panes[3].id));
         },
         true, true},
        {"parked active workspace: nothing", [](AppState& s) { s.new_terminal(); },
         [](const StateUnderTest& t) {
             EXPECT_EQ(ws(t, "wc").panes.size(), 1u);
             // wc stays parked, so asking the host to start missing shells would be pointless; the
             // count shows that it is not even asked.
             EXPECT_EQ(t.host.start_calls, 0);
         },
         false, false, [](AppState& s) { s.current_window = "w2"; }},
        {"window without workspaces: nothing", [](AppState& s) { s.new_terminal(); },
         [](const StateUnderTest&) {}, false, false, [](AppState& s) { s.current_window = "w9"; }},
    });
}

TEST(PaneOps, AutoColourSequence) {
    StoreData d;
    // Starts from an unparked workspace without panes, so the first colour is chosen with none in
    // use.
    d.workspaces = PersistedWorkspaces{{workspace("w", "main", {}, {})}, {{"main", "w"}}};
    StateUnderTest t(d);
    std::vector<std::optional<PaneColor>> got;
    for (int i = 0; i < 11; ++i) t.state->new_terminal();
    for (const auto& p : ws(t, "w").panes) got.push_back(p.color);
    using C = PaneColor;
    // The first eight panes use up the eight colours. From the ninth on the count decides: 8 % 8 =
    // 0 gives cyan, 9 % 8 = 1 blue and 10 % 8 = 2 green.
    EXPECT_EQ(got,
              (std::vector<std::optional<PaneColor>>{C::Cyan, C::Blue, C::Green, C::Amber, C::Orange, C::Rose,
                                                     C::Violet, C::Graphite, C::Cyan, C::Blue, C::Green}));

    // A hole is filled first; with all eight used, the count modulo 8.
    t.state->close_pane(ws(t, "w").panes[2].id);  // a green one goes; another green remains
    // The first removal moved the later panes down by one, so index 3, amber before, is now
    // orange. The order of these two calls matters.
    t.state->close_pane(ws(t, "w").panes[3].id);  // orange goes
    t.state->new_terminal();
    // Nine panes remain, and 9 % 8 = 1 would give blue. Orange is the only colour not in use, so
    // it wins over the count.
    EXPECT_EQ(ws(t, "w").panes.back().color, C::Orange);
    // The setting is read at each new terminal, so changing it on a live state affects the next
    // pane only.
    t.state->store.settings.workspaces.auto_color = false;
    t.state->new_terminal();
    EXPECT_FALSE(ws(t, "w").panes.back().color);
}

// Closing a pane kills its shell, forgets its folder and, if it was active, activates another one.
// A shell that ends by itself goes the same way as a close by the user. An unknown id changes no
// pane but still notifies and saves.
TEST(PaneOps, ClosePane) {
    auto active_is = [](std::optional<std::string> id, Ids panes) {
        // Copies the expected id and list, since the check outlives the call to active_is.
        return [=](const StateUnderTest& t) {
            EXPECT_EQ(ws(t, "wa").active_pane_id, id);
            EXPECT_EQ(pane_ids(ws(t, "wa")), panes);
        };
    };
    run_rows({
        {"closing the active middle pane activates the last", [](AppState& s) { s.close_pane("pa2"); },
         [&](const StateUnderTest& t) {
             active_is("pa3", {"pa1", "pa3"})(t);
             EXPECT_EQ(t.host.killed, Ids{"pa2"});
             EXPECT_FALSE(t.state->store.pane_cwds.count("pa2"));
             // The focus request follows to the new active pane; left alone it would name the
             // closed one.
             EXPECT_EQ(t.state->focus_request, "pa3");
         },
         true, true},
        {"closing the active last pane activates the one before", [](AppState& s) { s.close_pane("pa3"); },
         active_is("pa2", {"pa1", "pa2"}), true, true, [](AppState& s) { s.set_active_pane("pa3"); }},
        {"closing another pane keeps the active one", [](AppState& s) { s.close_pane("pa1"); },
         active_is("pa2", {"pa2", "pa3"}), true, true},
        {"closing the only pane leaves an empty workspace", [](AppState& s) { s.close_pane("pb1"); },
         [](const StateUnderTest& t) {
             EXPECT_TRUE(ws(t, "wb").panes.empty());
             // With no pane left the active id must be empty, not the id of the closed pane; the
             // workspace itself stays.
             EXPECT_FALSE(ws(t, "wb").active_pane_id);
         },
         true, true},
        {"unknown id still notifies and saves", [](AppState& s) { s.close_pane("nope"); },
         active_is("pa2", {"pa1", "pa2", "pa3"}), true, true},
        {"a shell that ends by itself closes its pane", [](AppState& s) { s.pane_exited("pa1"); },
         active_is("pa2", {"pa2", "pa3"}), true, true},
    });
}

// Covers operations on existing panes, where the notify and save results differ most. Activating
// the pane already active notifies without saving, while an unknown id there, or a swap that
// changes nothing, still saves. focus_pane and move_pane do neither when they have nothing to act
// on.
TEST(PaneOps, ActiveFocusSwapMove) {
    run_rows({
        {"set_active_pane", [](AppState& s) { s.set_active_pane("pa1"); },
         [](const StateUnderTest& t) { EXPECT_EQ(ws(t, "wa").active_pane_id, "pa1"); }, true, true},
        {"set_active_pane on the pane already active redraws and saves nothing",
         [](AppState& s) { s.set_active_pane("pa2"); },
         [](const StateUnderTest& t) { EXPECT_EQ(ws(t, "wa").active_pane_id, "pa2"); }, true, false},
        {"set_active_pane unknown still saves", [](AppState& s) { s.set_active_pane("nope"); },
         [](const StateUnderTest& t) { EXPECT_EQ(ws(t, "wa").active_pane_id, "pa2"); }, true, true},
        {"focus_pane uses the pane's own window", [](AppState& s) { s.focus_pane("pc1"); },
         [](const StateUnderTest& t) {
             EXPECT_EQ(active_of(t, "w2"), "wc");
             EXPECT_EQ(t.state->focus_request, "pc1");
             EXPECT_FALSE(t.state->settings_open.at("w2"));
             // The current window is main, but pc1 lives in w2. Only the page of the pane's own
             // window closes, so the page in main stays open.
             EXPECT_TRUE(t.state->settings_open.at("main"));
         },
         true, true,
         [](AppState& s) {
             s.settings_open["main"] = true;
             s.settings_open["w2"] = true;
         }},
        {"focus_pane selects the workspace", [](AppState& s) { s.focus_pane("pb1"); },
         [](const StateUnderTest& t) { EXPECT_EQ(active_of(t, "main"), "wb"); }, true, true},
        {"focus_pane unknown: nothing", [](AppState& s) { s.focus_pane("nope"); },
         [](const StateUnderTest&) {}, false, false},
        {"swap", [](AppState& s) { s.swap_panes("pa3", "pa1"); },
         [](const StateUnderTest& t) {
             EXPECT_EQ(pane_ids(ws(t, "wa")), (Ids{"pa3", "pa2", "pa1"}));
         },
         true, true},
        {"swap with itself changes nothing but saves", [](AppState& s) { s.swap_panes("pa1", "pa1"); },
         [](const StateUnderTest& t) {
             EXPECT_EQ(pane_ids(ws(t, "wa")), (Ids{"pa1", "pa2", "pa3"}));
         },
         true, true},
        {"swap across workspaces does nothing but saves", [](AppState& s) { s.swap_panes("pa1", "pb1"); },
         [](const StateUnderTest& t) { EXPECT_EQ(pane_ids(ws(t, "wb")), Ids{"pb1"}); }, true, true},
        {"move the active pane: first remaining becomes active",
         [](AppState& s) { s.move_pane("pa2", "wb"); },
         [](const StateUnderTest& t) {
             EXPECT_EQ(pane_ids(ws(t, "wa")), (Ids{"pa1", "pa3"}));
             // Moving out activates the first remaining pane, pa1, whereas closing the same pane
             // activates pa3. The two operations do not share one rule for the successor.
             EXPECT_EQ(ws(t, "wa").active_pane_id, "pa1");
             EXPECT_EQ(pane_ids(ws(t, "wb")), (Ids{"pb1", "pa2"}));
             EXPECT_EQ(ws(t, "wb").active_pane_id, "pa2");
             // Folder and shell are kept under the pane's id, not its workspace, so both survive
             // the move; a close would remove them.
             EXPECT_EQ(t.state->store.pane_cwds.at("pa2"), "/srv");
             EXPECT_TRUE(t.host.running.count("pa2"));
         },
         true, true},
        {"move the last pane out: no active pane", [](AppState& s) { s.move_pane("pb1", "wa"); },
         [](const StateUnderTest& t) { EXPECT_FALSE(ws(t, "wb").active_pane_id); }, true, true},
        {"move into a parked workspace: nothing", [](AppState& s) { s.move_pane("pa1", "wc"); },
         [](const StateUnderTest& t) { EXPECT_EQ(ws(t, "wc").panes.size(), 1u); }, false, false},
        {"move within its own workspace: nothing", [](AppState& s) { s.move_pane("pa1", "wa"); },
         [](const StateUnderTest&) {}, false, false},
        {"move to an unknown workspace: nothing", [](AppState& s) { s.move_pane("pa1", "nope"); },
         [](const StateUnderTest&) {}, false, false},
    });
}

// Names and notes follow different rules: a name is cut at 60 characters and trimmed, and unlike a
// workspace name it may become empty; a note is cut at 2000 characters and keeps its blanks.
// Setting the same colour again still notifies and saves.
TEST(PaneOps, NameNoteColour) {
    std::string long_note(1990, 'n');
    // 1990 letters and 20 four-byte characters make 2010 characters, 10 over the limit. A limit in
    // bytes would leave room for only two of the last ones.
    for (int i = 0; i < 20; ++i) long_note += "\U0001F600";
    // The return type is spelled out because a plain lambda would return a copy of the Pane. Index
    // 0 is pa1 in the sample, and no row here reorders the panes.
    const auto pa1 = [](const StateUnderTest& t) -> const Pane& { return ws(t, "wa").panes[0]; };
    run_rows({
        {"name trimmed", [](AppState& s) { s.rename_pane("pa1", "\t logs \u2028"); },
         [=](const StateUnderTest& t) { EXPECT_EQ(pa1(t).name, "logs"); }, true, true},
        {"blank name stored empty", [](AppState& s) { s.rename_pane("pa1", "  "); },
         [=](const StateUnderTest& t) { EXPECT_EQ(pa1(t).name, ""); }, true, true,
         [](AppState& s) { s.rename_pane("pa1", "old"); }},
        {"name cut at 60 characters", [](AppState& s) { s.rename_pane("pa1", std::string(61, 'q') + "!"); },
         [=](const StateUnderTest& t) { EXPECT_EQ(pa1(t).name, std::string(60, 'q')); }, true, true},
        {"name cut, then trimmed: no blank left at the cut",
         [](AppState& s) { s.rename_pane("pa1", " " + std::string(58, 'q') + "\u3000tail"); },
         [=](const StateUnderTest& t) { EXPECT_EQ(pa1(t).name, std::string(58, 'q')); }, true, true},
        {"note keeps its blanks and counts characters",
         [=](AppState& s) { s.set_pane_note("pa1", long_note); },
         [=](const StateUnderTest& t) {
             std::string expected(1990, 'n');
             for (int i = 0; i < 10; ++i) expected += "\U0001F600";
             EXPECT_EQ(pa1(t).note, expected);
         },
         true, true},
        {"note with blanks", [](AppState& s) { s.set_pane_note("pa1", "  keep  \n"); },
         [=](const StateUnderTest& t) { EXPECT_EQ(pa1(t).note, "  keep  \n"); }, true, true},
        {"colour, even the same again", [](AppState& s) { s.set_pane_color("pa1", PaneColor::Cyan); },
         [=](const StateUnderTest& t) { EXPECT_EQ(pa1(t).color, PaneColor::Cyan); }, true, true},
        {"no colour", [](AppState& s) { s.set_pane_color("pa1", std::nullopt); },
         [=](const StateUnderTest& t) { EXPECT_FALSE(pa1(t).color); }, true, true},
        {"unknown pane: nothing", [](AppState& s) { s.rename_pane("nope", "x"); },
         [](const StateUnderTest&) {}, false, false},
        {"unknown pane note: nothing", [](AppState& s) { s.set_pane_note("nope", "x"); },
         [](const StateUnderTest&) {}, false, false},
        {"unknown pane colour: nothing", [](AppState& s) { s.set_pane_color("nope", PaneColor::Rose); },
         [](const StateUnderTest&) {}, false, false},
    });
}

}  // namespace
}  // namespace korvid
