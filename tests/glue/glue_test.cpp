// The listener glue: one table over the operations (state before, call, what holds
// after, notified, save scheduled), then the folder operations.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>

#include "state/state_fixture.h"
#include "ui/glue/glue.h"
#include "ui/glue/platform.h"

namespace korvid {
namespace {

using testing::active_of;
using testing::OpRow;
using testing::pane_ids;
using testing::run_rows;
using testing::StateUnderTest;
using testing::ws;
using V = std::vector<std::string>;

// Looks only for the id, so a row using it says which workspace holds a pane and leaves the pane's
// position there open. Rows that care about order compare pane_ids instead.
bool has_pane(const Workspace& w, const std::string& id) {
    for (const auto& p : w.panes)
        if (p.id == id) return true;
    return false;
}

// Searches all workspaces, so a check needs no knowledge of where a pane lives. The reference
// points into the state inside t and must not be kept past a change to the panes. An unknown id
// throws, because a reference cannot stand for "not found".
const Pane& pane_of(const StateUnderTest& t, const std::string& id) {
    for (const auto& w : t.state->workspaces())
        for (const auto& p : w.panes)
            if (p.id == id) return p;
    throw std::runtime_error("no pane " + id);
}

// Each row starts from a newly built state: "close pane" removes pa1, yet the next row swaps pa1
// with pa3. The optional last function of a row prepares that state before the operation runs. The
// two flags are as much a part of the contract as the check: opening menus and editors notifies
// without saving, while changes to workspaces and panes do both.
TEST(Glue, SidebarAndPaneArea) {
    run_rows({
        {"new terminal", [](AppState& s) { on_new_terminal_click(s); },
         [](const StateUnderTest& t) { EXPECT_EQ(ws(t, "wa").panes.size(), 4u); }, true, true},
        {"new workspace", [](AppState& s) { on_new_workspace_click(s); },
         [](const StateUnderTest& t) { EXPECT_EQ(t.state->workspaces().size(), 4u); }, true, true},
        {"sidebar toggle", [](AppState& s) { on_sidebar_toggle_click(s); },
         [](const StateUnderTest& t) { EXPECT_TRUE(t.state->sidebar_hidden.count("main")); }, true, false},
        {"launch unparks", [](AppState& s) { on_launch_click(s, "wc"); },
         [](const StateUnderTest& t) { EXPECT_FALSE(ws(t, "wc").parked); }, true, true},
        {"activate pane", [](AppState& s) { activate_pane(s, "pb1"); },
         [](const StateUnderTest& t) {
             // Only a pane id is passed, so the workspace has to be found from it. Activating pb1
             // therefore also makes wb the active workspace of the main window, and the focus
             // request names the pane itself.
             EXPECT_EQ(active_of(t, "main"), "wb");
             EXPECT_EQ(t.state->focus_request, std::optional<std::string>("pb1"));
         },
         true, true},
        {"pane title opens the editor", [](AppState& s) { on_pane_title_click(s, "pa1"); },
         [](const StateUnderTest& t) { EXPECT_EQ(t.state->editing, EditTarget::EditPane("pa1")); }, true,
         false},
        {"close pane", [](AppState& s) { on_close_pane_click(s, "pa1"); },
         [](const StateUnderTest& t) {
             // The remaining panes keep their relative order, so closing the first of three shifts
             // the other two forward.
             EXPECT_EQ(pane_ids(ws(t, "wa")), (V{"pa2", "pa3"}));
         },
         true, true},
        {"drop swaps", [](AppState& s) { on_pane_drop(s, "pa1", "pa3"); },
         [](const StateUnderTest& t) {
             // A swap, not an insertion: pa1 and pa3 trade places and pa2 stays in the middle.
             // Taking pa1 out and putting it in at the end would give pa2, pa3, pa1.
             EXPECT_EQ(pane_ids(ws(t, "wa")), (V{"pa3", "pa2", "pa1"}));
         },
         true, true},
        {"drop on the dragged pane itself does nothing", [](AppState& s) { on_pane_drop(s, "pa1", "pa1"); },
         [](const StateUnderTest& t) {
             // Source and target are the same id here. The unchanged order alone would not tell a
             // skipped drop from a swap with itself, so the row also requires that nothing is
             // notified or saved.
             EXPECT_EQ(pane_ids(ws(t, "wa")), (V{"pa1", "pa2", "pa3"}));
         },
         false, false},
        {"drop on a row moves the pane", [](AppState& s) { on_workspace_row_drop(s, "pa1", "wb"); },
         [](const StateUnderTest& t) {
             // The moved pane also becomes the active one of the workspace it lands in, replacing
             // whichever was active there. The parked workspace wc in the next row refuses the
             // drop, and pa1 stays in wa.
             EXPECT_TRUE(has_pane(ws(t, "wb"), "pa1"));
             EXPECT_EQ(ws(t, "wb").active_pane_id, std::optional<std::string>("pa1"));
         },
         true, true},
        {"drop on a parked row does nothing", [](AppState& s) { on_workspace_row_drop(s, "pa1", "wc"); },
         [](const StateUnderTest& t) { EXPECT_TRUE(has_pane(ws(t, "wa"), "pa1")); }, false, false},
        {"layout button", [](AppState& s) { on_layout_button_click(s); },
         [](const StateUnderTest& t) { EXPECT_EQ(t.state->popover, Popover::LayoutPicker()); }, true, false},
        {"layout choice", [](AppState& s) { on_layout_choice_click(s, "wa", LayoutKind::Grid); },
         [](const StateUnderTest& t) {
             // Choosing a layout does three things in one call: it stores the kind, drops the
             // ratio dragged for the previous layout (0.3 in this row), and closes the picker.
             // Without the reset, a ratio set for one arrangement would carry over to the next one
             // that has a divider.
             EXPECT_EQ(ws(t, "wa").layout, LayoutKind::Grid);
             EXPECT_FALSE(ws(t, "wa").split);
             EXPECT_FALSE(t.state->popover);
         },
         true, true,
         [](AppState& s) {
             // A ratio has to be present beforehand, or the check that it was cleared would hold
             // even if the operation never touched it.
             s.workspace_mut("wa")->split = 0.3;
             s.open_popover(Popover::LayoutPicker());
         }},
        {"layout choice for a deleted workspace only closes the picker",
         [](AppState& s) { on_layout_choice_click(s, "gone", LayoutKind::Grid); },
         [](const StateUnderTest& t) { EXPECT_FALSE(t.state->popover); }, true, false,
         [](AppState& s) { s.open_popover(Popover::LayoutPicker()); }},
        {"layout choice for nothing with no picker open",
         [](AppState& s) { on_layout_choice_click(s, "gone", LayoutKind::Grid); },
         [](const StateUnderTest&) {}, false, false},
        {"divider double click without a ratio still notifies and saves",
         [](AppState& s) { on_divider_double_click(s, "wa"); },
         [](const StateUnderTest& t) { EXPECT_FALSE(ws(t, "wa").split); }, true, true},
        {"divider double click clears the ratio", [](AppState& s) { on_divider_double_click(s, "wa"); },
         [](const StateUnderTest& t) { EXPECT_FALSE(ws(t, "wa").split); }, true, true,
         [](AppState& s) { s.workspace_mut("wa")->split = 0.7; }},
        {"divider double click of a deleted workspace",
         [](AppState& s) { on_divider_double_click(s, "gone"); }, [](const StateUnderTest&) {}, false, false},
        {"split drag clamps", [](AppState& s) { on_split_drag_move(s, "wa", 0.93); },
         [](const StateUnderTest& t) { EXPECT_EQ(ws(t, "wa").split, std::optional<double>(0.8)); }, true,
         true},
        {"swatch of the current colour is stored again",
         [](AppState& s) { on_swatch_click(s, "pa1", PaneColor::Cyan); },
         [](const StateUnderTest& t) { EXPECT_EQ(pane_of(t, "pa1").color, PaneColor::Cyan); }, true, true},
        {"swatch", [](AppState& s) { on_swatch_click(s, "pa3", PaneColor::Violet); },
         [](const StateUnderTest& t) { EXPECT_EQ(pane_of(t, "pa3").color, PaneColor::Violet); }, true, true},
        {"swatch of a closed pane", [](AppState& s) { on_swatch_click(s, "gone", PaneColor::Violet); },
         [](const StateUnderTest&) {}, false, false},
        {"no colour", [](AppState& s) { on_no_color_click(s, "pa2"); },
         [](const StateUnderTest& t) { EXPECT_FALSE(pane_of(t, "pa2").color); }, true, true},
        {"no colour of a closed pane", [](AppState& s) { on_no_color_click(s, "gone"); },
         [](const StateUnderTest&) {}, false, false},
        {"row click selects", [](AppState& s) { on_ws_row_click(s, "wb"); },
         [](const StateUnderTest& t) { EXPECT_EQ(active_of(t, "main"), "wb"); }, true, true},
        {"rename starts", [](AppState& s) { start_workspace_rename(s, "wa"); },
         [](const StateUnderTest& t) { EXPECT_EQ(t.state->editing, EditTarget::RenameWorkspace("wa")); },
         true, false},
        {"dots open the menu", [](AppState& s) { on_ws_dots_click(s, "wa"); },
         [](const StateUnderTest& t) { EXPECT_EQ(t.state->popover, Popover::WorkspaceMenu("wa")); }, true,
         false},
        {"dots of the open menu close it", [](AppState& s) { on_ws_dots_click(s, "wa"); },
         [](const StateUnderTest& t) { EXPECT_FALSE(t.state->popover); }, true, false,
         [](AppState& s) { s.open_popover(Popover::WorkspaceMenu("wa")); }},
        {"close popover", [](AppState& s) { close_popover(s); },
         [](const StateUnderTest& t) {
             // Closing resets popover, but popover_window still reads "main" afterwards. Code that
             // wants to know whether something is open must test popover, not the window name.
             EXPECT_FALSE(t.state->popover);
             EXPECT_EQ(t.state->popover_window, "main");
         },
         true, false, [](AppState& s) { s.open_popover(Popover::ConfirmDelete("wa")); }},
        {"close popover with none open", [](AppState& s) { close_popover(s); }, [](const StateUnderTest&) {},
         false, false},
        {"clear folder", [](AppState& s) { on_clear_folder_click(s, "wa"); },
         [](const StateUnderTest& t) {
             // The menu the click came from closes in the same operation, so one call covers both
             // the stored change and the passing one. The save flag is true because of the folder;
             // closing a popover alone does not save.
             EXPECT_EQ(ws(t, "wa").folder, "");
             EXPECT_FALSE(t.state->popover);
         },
         true, true,
         [](AppState& s) {
             // Both parts are prepared so that both checks mean something: a folder to clear and
             // an open menu to close.
             s.workspace_mut("wa")->folder = "/srv";
             s.open_popover(Popover::WorkspaceMenu("wa"));
         }},
        {"park what was shown running", [](AppState& s) { on_park_click(s, "wa", false); },
         [](const StateUnderTest& t) { EXPECT_TRUE(ws(t, "wa").parked); }, true, true},
        {"park item of a workspace shown parked unparks", [](AppState& s) { on_park_click(s, "wc", true); },
         [](const StateUnderTest& t) { EXPECT_FALSE(ws(t, "wc").parked); }, true, true},
        {"move to a window", [](AppState& s) { on_move_to_window_click(s, "wb", "w2"); },
         [](const StateUnderTest& t) { EXPECT_EQ(ws(t, "wb").window_id, "w2"); }, true, true},
        {"delete asks first", [](AppState& s) { on_delete_click(s, "wa"); },
         [](const StateUnderTest& t) { EXPECT_EQ(t.state->popover, Popover::ConfirmDelete("wa")); }, true,
         false},
        {"confirm delete", [](AppState& s) { on_confirm_delete_click(s, "wa"); },
         [](const StateUnderTest& t) {
             // The confirmation popover carries the id of the workspace being deleted, so it has
             // to go together with it. Otherwise the state would hold a popover that refers to a
             // workspace find_workspace no longer returns.
             EXPECT_EQ(t.state->find_workspace("wa"), nullptr);
             EXPECT_FALSE(t.state->popover);
         },
         true, true, [](AppState& s) { s.open_popover(Popover::ConfirmDelete("wa")); }},
        {"parked toggle", [](AppState& s) { on_parked_toggle_click(s); },
         [](const StateUnderTest& t) { EXPECT_TRUE(t.state->parked_expanded); }, true, false},
        {"settings open without an entry", [](AppState& s) { on_open_settings_click(s); },
         [](const StateUnderTest& t) { EXPECT_EQ(t.state->settings_open.at("main"), true); }, true, false},
        {"settings second click closes and keeps the entry", [](AppState& s) { on_open_settings_click(s); },
         [](const StateUnderTest& t) { EXPECT_EQ(t.state->settings_open.at("main"), false); }, true, false,
         [](AppState& s) { on_open_settings_click(s); }},
        {"settings of the current window", [](AppState& s) { on_open_settings_click(s); },
         [](const StateUnderTest& t) {
             // settings_open has one entry per window, made when settings are first toggled there.
             // The click acts on current_window, so after the switch to w2 only w2 gets an entry.
             // A missing entry and a false one both mean closed, but they are different states:
             // "main" must have none here, while the row above keeps its entry as false. Reading
             // with at() keeps the check from creating an entry.
             EXPECT_EQ(t.state->settings_open.at("w2"), true);
             EXPECT_FALSE(t.state->settings_open.count("main"));
         },
         true, false, [](AppState& s) { make_window_current(s, "w2"); }},
    });
}

// The operation returns the id of the window it made, which a table row has no place for, so this
// test builds its own state and checks the two flags by hand.
TEST(Glue, MoveToANewWindow) {
    StateUnderTest t;
    const std::string id = on_move_to_new_window_click(*t.state, "wb");
    EXPECT_EQ(id, "w2");
    // The new window is added after the existing one, and its id is already in open_windows when
    // the call returns. The caller can rely on the returned id being known to the state.
    EXPECT_EQ(t.state->open_windows, (V{"main", "w2"}));
    EXPECT_EQ(ws(t, "wb").window_id, "w2");
    // The moved workspace is at once the active one of its new window, so that window has
    // something to show from the start.
    EXPECT_EQ(active_of(t, "w2"), "wb");
    EXPECT_TRUE(t.notified());
    EXPECT_TRUE(t.save_scheduled());
}

// Dismissing only ends the two statuses that wait for the user, an offer and a failure; both go to
// Idle. Checking, downloading and up to date are left as they are, including the progress value:
// 40 stays 40.
TEST(Glue, UpdateBanner) {
    struct Case {
        const char* name;
        UpdateStatus before;
        UpdateStatus after;
        bool notifies;
    };
    const Case cases[] = {
        {"later while checking changes nothing", UpdateStatus::Checking{}, UpdateStatus::Checking{}, false},
        {"later on an offer", UpdateStatus::Available{"2.0", "notes"}, UpdateStatus::Idle{}, true},
        {"dismiss a failure", UpdateStatus::Failed{"could not"}, UpdateStatus::Idle{}, true},
        {"downloading stays", UpdateStatus::Downloading{40}, UpdateStatus::Downloading{40}, false},
        {"up to date stays", UpdateStatus::UpToDate{}, UpdateStatus::UpToDate{}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new state for each case keeps a notification from one case from being counted in the
        // next.
        StateUnderTest t;
        // The status and the offer are assigned to the fields directly, without going through an
        // operation. What notified() reports later thus comes from the dismiss call, as the cases
        // that expect false depend on.
        t.state->update_status = c.before;
        t.state->pending_update = UpdateInfo{"2.0", "notes", "https://example.invalid/k.AppImage", "x"};
        on_update_banner_dismiss_click(*t.state);
        EXPECT_EQ(t.state->update_status, c.after);
        EXPECT_EQ(t.notified(), c.notifies);
        // The banner's status is not part of what gets saved, so even the cases that notify must
        // not schedule a save.
        EXPECT_FALSE(t.save_scheduled());
        EXPECT_TRUE(t.state->pending_update);  // the offer stays
    }
}

// Neither a status nor a pending offer is prepared. A download started by mistake would show up as
// a status other than Idle or as a notification, so both are checked.
TEST(Glue, InstallWithoutAnOfferDoesNothing) {
    StateUnderTest t;
    on_install_update_click(*t.state);
    EXPECT_TRUE(t.state->update_status.is<UpdateStatus::Idle>());
    EXPECT_FALSE(t.notified());
}

// Some rows here change the state without notifying. Making a window current and registering one
// do neither, and storing window bounds schedules a save but stays silent. The handlers for text,
// by contrast, notify and save when they store something.
TEST(Glue, RootViewAndWindows) {
    run_rows({
        {"make window current", [](AppState& s) { make_window_current(s, "w2"); },
         [](const StateUnderTest& t) { EXPECT_EQ(t.state->current_window, "w2"); }, false, false},
        {"backdrop closes the popover and the pane editor with focus",
         [](AppState& s) { on_backdrop_mouse_down(s); },
         [](const StateUnderTest& t) {
             // One click ends both the popover and the pane editor. Focus then goes to pa2
             // although pa1 was being edited, so the request does not simply follow the editor's
             // target.
             EXPECT_FALSE(t.state->popover);
             EXPECT_FALSE(t.state->editing);
             EXPECT_EQ(t.state->focus_request, std::optional<std::string>("pa2"));
         },
         true, false,
         [](AppState& s) {
             // The request is cleared after begin_edit, so a value found later can only have been
             // set by the backdrop handler. The order matters: clearing first would leave in place
             // anything begin_edit might request.
             s.begin_edit(EditTarget::EditPane("pa1"));
             s.focus_request.reset();
         }},
        {"backdrop leaves a rename open", [](AppState& s) { on_backdrop_mouse_down(s); },
         [](const StateUnderTest& t) {
             // An open rename is treated differently from the pane editor: the popover closes, but
             // the edit goes on and no pane is given the focus while the user may still be typing.
             EXPECT_FALSE(t.state->popover);
             EXPECT_EQ(t.state->editing, EditTarget::RenameWorkspace("wb"));
             EXPECT_FALSE(t.state->focus_request);
         },
         true, false,
         [](AppState& s) {
             // The picker is assigned straight to the field after begin_edit, so a rename and a
             // popover are both present when the click arrives. Clearing the focus request last
             // makes its absence afterwards meaningful.
             s.begin_edit(EditTarget::RenameWorkspace("wb"));
             s.editing_window = "main";
             s.popover = Popover::LayoutPicker();
             s.focus_request.reset();
         }},
        {"backdrop with nothing open", [](AppState& s) { on_backdrop_mouse_down(s); },
         [](const StateUnderTest&) {}, false, false},
        {"pane editor name",
         [](AppState& s) { apply_pane_editor_text(s, "pa1", PaneEditorField::Name, "  Build  "); },
         [](const StateUnderTest& t) { EXPECT_EQ(pane_of(t, "pa1").name, "Build"); }, true, true},
        {"pane editor note is kept untrimmed",
         [](AppState& s) { apply_pane_editor_text(s, "pa1", PaneEditorField::Note, " line\n "); },
         [](const StateUnderTest& t) { EXPECT_EQ(pane_of(t, "pa1").note, " line\n "); }, true, true},
        {"pane editor text of a closed pane",
         [](AppState& s) { apply_pane_editor_text(s, "gone", PaneEditorField::Name, "x"); },
         [](const StateUnderTest&) {}, false, false},
        {"close pane editor", [](AppState& s) { close_pane_editor(s); },
         [](const StateUnderTest& t) {
             // The same result as a backdrop click with the editor open: editing ends and pa2 is
             // asked to take the focus. Nothing is saved, because the text was already stored by
             // apply_pane_editor_text as it was applied.
             EXPECT_FALSE(t.state->editing);
             EXPECT_EQ(t.state->focus_request, std::optional<std::string>("pa2"));
         },
         true, false,
         [](AppState& s) {
             s.begin_edit(EditTarget::EditPane("pa1"));
             s.focus_request.reset();
         }},
        {"rename submit with spaces",
         [](AppState& s) {
             // The optional text is the new name, and the last argument decides whether focus
             // returns to a pane afterwards: true for a submit, false for a blur.
             commit_workspace_rename(s, "  New name  ", EditTarget::RenameWorkspace("wa"), true);
         },
         [](const StateUnderTest& t) {
             // The spaces around the text are trimmed, as for a pane's name, while the space
             // between the two words stays. Only a pane's note keeps its surrounding whitespace.
             EXPECT_EQ(ws(t, "wa").name, "New name");
             EXPECT_FALSE(t.state->editing);
             EXPECT_EQ(t.state->focus_request, std::optional<std::string>("pa2"));
         },
         true, true,
         [](AppState& s) {
             s.begin_edit(EditTarget::RenameWorkspace("wa"));
             s.focus_request.reset();
         }},
        {"rename blur with a blank text keeps the name",
         [](AppState& s) { commit_workspace_rename(s, "   ", EditTarget::RenameWorkspace("wa"), false); },
         [](const StateUnderTest& t) {
             // Three spaces trim to nothing, which is not accepted as a name. The edit still ends,
             // so the row notifies, but no save is scheduled because no stored value changed. With
             // false as the last argument no focus is requested: on a blur it has already gone
             // elsewhere.
             EXPECT_EQ(ws(t, "wa").name, "Name wa");
             EXPECT_FALSE(t.state->editing);
             EXPECT_FALSE(t.state->focus_request);
         },
         true, false,
         [](AppState& s) {
             s.begin_edit(EditTarget::RenameWorkspace("wa"));
             s.focus_request.reset();
         }},
        {"rename cancel",
         [](AppState& s) {
             // A missing text means cancel, which is distinct from a blank one although both leave
             // the name alone and end the edit without a save.
             commit_workspace_rename(s, std::nullopt, EditTarget::RenameWorkspace("wa"), true);
         },
         [](const StateUnderTest& t) {
             EXPECT_EQ(ws(t, "wa").name, "Name wa");
             EXPECT_FALSE(t.state->editing);
         },
         true, false, [](AppState& s) { s.begin_edit(EditTarget::RenameWorkspace("wa")); }},
        {"register a window", [](AppState& s) { register_main_window(s, "w5"); },
         [](const StateUnderTest& t) {
             // The id is appended after those already open. Nobody is notified and nothing is
             // saved, so a window can be registered while it is still being set up.
             EXPECT_EQ(t.state->open_windows, (V{"main", "w5"}));
         },
         false, false},
        {"window bounds save quietly",
         [](AppState& s) {
             // The flag picks the map: false stores under window_bounds, true under widget_bounds,
             // each keyed by the given name. The width read back below is the third value, 300.
             remember_window_bounds(s, false, "main", WindowBounds{1, 2, 300, 400, false});
         },
         [](const StateUnderTest& t) { EXPECT_EQ(t.state->store.window_bounds.at("main").width, 300); },
         false, true},
        {"the same bounds again change nothing",
         [](AppState& s) {
             // All five values equal those stored by the preparation, so no save is scheduled.
             // Repeated reports of an unmoved window thus cost nothing.
             remember_window_bounds(s, true, "Cpu", WindowBounds{1, 2, 300, 400, false});
         },
         [](const StateUnderTest&) {}, false, false,
         [](AppState& s) {
             // Written directly into the map that the true flag selects. Put into window_bounds
             // instead, the call would find no earlier entry to compare with.
             s.store.widget_bounds["Cpu"] = WindowBounds{1, 2, 300, 400, false};
         }},
    });
}

// There is one remembered window for each kind, and the later call replaces the earlier, so b is
// found and a is not. Qt allows a QWidget only once a QApplication exists, so the test program has
// to create one first.
TEST(Glue, PopOutWindowIsRemembered) {
    StateUnderTest t;
    QWidget a, b;
    remember_pop_out_window(*t.state, PopOutKind::Cpu, &a);
    remember_pop_out_window(*t.state, PopOutKind::Cpu, &b);
    EXPECT_EQ(t.state->popouts.at(PopOutKind::Cpu).data(), &b);
    EXPECT_FALSE(t.notified());
}

// The platform services are set for the whole program, not per state. The fixture keeps its own
// pointer to the recording object so a test can read what was asked and deliver the answer when it
// chooses.
struct FolderGlue : ::testing::Test {
    void SetUp() override {
        services = std::make_shared<RecordingPlatformServices>();
        set_platform_services(services);
    }
    // Taking the recorder out again keeps tests that run later from reaching this one's object.
    void TearDown() override { set_platform_services(nullptr); }
    std::shared_ptr<RecordingPlatformServices> services;
};

TEST_F(FolderGlue, ChooseFolderClosesTheMenuThenAsksAndApplies) {
    StateUnderTest t;
    t.state->open_popover(Popover::WorkspaceMenu("wa"));
    // The call returns before there is an answer. The checks up to answer_prompt describe the time
    // in between: the menu is already closed, exactly one prompt was made, and the folder is
    // untouched.
    on_choose_folder_click(*t.state, "wa", nullptr);
    EXPECT_FALSE(t.state->popover);
    EXPECT_EQ(services->prompts, QStringList{"Choose the project folder"});
    EXPECT_EQ(ws(t, "wa").folder, "");
    // The answer comes back through the recorder and reaches the workspace by its id, so the
    // folder changes only now.
    services->answer_prompt("/srv/project");
    EXPECT_EQ(ws(t, "wa").folder, "/srv/project");
}

TEST_F(FolderGlue, AnAnswerAfterTheStateIsGoneIsDropped) {
    // The state is held by a pointer so that it can be destroyed in the middle of the test,
    // between the question and the answer.
    auto t = std::make_unique<StateUnderTest>();
    on_choose_folder_click(*t->state, "wa", nullptr);
    t.reset();
    // There is no expectation to read here: the test passes by getting past this call. A callback
    // that kept a plain reference to the state would use freed memory.
    services->answer_prompt("/srv");  // must not touch the dead state
}

TEST_F(FolderGlue, RevealWorkspaceAndPaneFolders) {
    // A real directory is needed because a folder that does not exist is not revealed. Declared
    // before the state, it outlives it and is removed at the end of the test.
    QTemporaryDir dir;
    StateUnderTest t;
    t.state->workspace_mut("wa")->folder = dir.path().toStdString();
    t.state->open_popover(Popover::WorkspaceMenu("wa"));
    on_reveal_folder_click(*t.state, "wa");
    EXPECT_FALSE(t.state->popover);
    on_reveal_folder_click(*t.state, "wb");  // no folder: nothing revealed
    on_parked_folder_click(*t.state, "wa");
    on_pane_folder_click(*t.state, "pa1");  // remembered /tmp exists
    on_pane_folder_click(*t.state, "pa3");  // nothing remembered: the workspace's folder
    on_pane_folder_click(*t.state, "pc1");  // /x does not exist, its workspace has none
    on_pane_folder_click(*t.state, "gone");
    // Seven calls leave four entries, in call order: wa from its menu, wa from the parked list,
    // the folder remembered for pa1, and wa's folder again for pa3. The calls for wb, pc1 and the
    // unknown pane add none.
    EXPECT_EQ(services->revealed, (QStringList{dir.path(), dir.path(), "/tmp", dir.path()}));
}

}  // namespace
}  // namespace korvid
