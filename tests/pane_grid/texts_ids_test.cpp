// What the main area shows for each state: header commands, empty states,
// settings, parked view, hidden sidebar, layout picker and update banner.
#include "common/text_fit.h"
#include "fixture.h"
#include "ui/panes/layout_picker.h"
#include "ui/panes/parked_view.h"
#include "ui/parts/controls.h"
#include "ui/parts/elided_label.h"

using namespace korvid;
using namespace korvid::testing;

namespace {

class Area : public PaneGridTest {
protected:
    // Looks the label up again on each call, so it gives the current text after every state
    // change.
    QString title() { return find<ElidedLabel>("panes-title")->text(); }
};

}  // namespace

TEST_F(Area, EmptyStatesAndTheirActions) {
    start({});
    // The state makes "Workspace 1" when the store has none: move it away to get an empty window.
    state_->workspace_mut(state_->workspaces().front().id)->window_id = "w2";
    // window_id was written straight into the workspace, so the test itself has to bring the
    // active workspaces up to date and call notify() before the window can show the change.
    state_->fix_active_workspaces();
    state_->notify();
    settle();
    auto* empty = shown<EmptyState>("empty-state");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->title(), "No workspaces in this window");
    EXPECT_EQ(empty->explanation(), "Create one to get started.");
    EXPECT_EQ(find<Button>("empty-action")->label(), "New workspace");
    EXPECT_FALSE(is_shown("layout-button"));
    EXPECT_EQ(title(), "");
    // The workspace moved to "w2" still counts here, so the click is checked against a count taken
    // beforehand and not against a fixed number.
    const auto before = state_->workspaces().size();
    click(find("empty-action"));
    EXPECT_EQ(state_->workspaces().size(), before + 1);

    // A workspace without panes, in a layout with open slots: still the empty state.
    auto w = state_->workspaces().back();
    // w is a copy, so closing panes in the state does not disturb the list this loop walks. It
    // also keeps the id for the steps below, which look up the live workspace by it.
    for (const auto& p : w.panes) state_->close_pane(p.id);
    state_->workspace_mut(w.id)->layout = LayoutKind::Quarters;
    state_->notify();
    settle();
    // Looked up again and not reused, since the first empty state belonged to a window without
    // workspaces and need not be the same widget.
    empty = shown<EmptyState>("empty-state");
    EXPECT_EQ(empty->title(), "No terminals in this workspace");
    EXPECT_EQ(empty->explanation(),
              "Open a shell to get started. Each terminal keeps running while you switch workspaces.");
    EXPECT_EQ(find<Button>("empty-action")->label(), "New terminal");
    // find() comes first so that a slot that was never built passes just like one that is hidden.
    EXPECT_FALSE(find(element_id("open-slot", 1)) && is_shown(element_id("open-slot", 1)));
    click(find("empty-action"));
    // The pane is in the state as soon as the click returns; its widget is checked only after
    // settle().
    EXPECT_EQ(ws(w.id).panes.size(), 1u);
    settle();
    EXPECT_TRUE(shown(element_id("pane", 0)));
}

TEST_F(Area, HeaderCommandsPerState) {
    // The final true makes this workspace parked. w1 is the one on show after start(), so the
    // parked checks have to select w2 first.
    auto parked = make_workspace("w2", {make_pane("q1")}, LayoutKind::Auto, std::nullopt, true);
    start({make_workspace("w1", {make_pane("p1")}), parked});
    EXPECT_EQ(title(), "Project w1");
    EXPECT_TRUE(shown("layout-button"));
    EXPECT_EQ(find<IconButton>("new-terminal")->tooltip(), "New terminal (Ctrl+Shift+T)");
    EXPECT_FALSE(is_shown("parked-label"));
    EXPECT_FALSE(is_shown("show-sidebar"));
    // 16 px goes with a visible sidebar; the end of this test expects 8 px once it is hidden.
    EXPECT_EQ(find("panes-header")->layout()->contentsMargins().left(), 16);

    // Settings open: the title says so, the commands go, the body is the settings page's.
    state_->update_status = UpdateStatus::Available{"9.9.9", ""};
    // This toggle also publishes the update status set just above, which has no notify() of its
    // own. The banner must stay visible while the settings cover the grid.
    state_->toggle_settings();
    settle();
    EXPECT_EQ(title(), "Settings");
    EXPECT_FALSE(is_shown("layout-button"));
    EXPECT_FALSE(is_shown("new-terminal"));
    EXPECT_FALSE(is_shown("parked-label"));
    EXPECT_FALSE(area_->grid()->isVisible());
    EXPECT_TRUE(shown("update-banner"));
    state_->toggle_settings();
    settle();
    EXPECT_TRUE(area_->grid()->isVisible());

    // Parked: "Parked" in the header, no commands, the parked view.
    state_->select_workspace("w2");
    settle();
    EXPECT_EQ(title(), "Project w2");
    EXPECT_EQ(shown<ElidedLabel>("parked-label")->text(), "Parked");
    EXPECT_FALSE(is_shown("layout-button"));
    EXPECT_FALSE(is_shown("new-terminal"));
    EXPECT_TRUE(shown("parked-view"));
    // Settings take precedence over the parked state: with w2 still selected, both its label and
    // its view must go.
    state_->toggle_settings();
    settle();
    EXPECT_FALSE(is_shown("parked-label"));
    EXPECT_FALSE(is_shown("parked-view"));
    state_->toggle_settings();

    // Hidden sidebar: the show-sidebar button before the title, 8 px padding.
    state_->toggle_sidebar();
    settle();
    auto* show = shown<IconButton>("show-sidebar");
    ASSERT_TRUE(show);
    EXPECT_EQ(show->tooltip(), "Show sidebar (Ctrl+Shift+B)");
    EXPECT_EQ(find("panes-header")->layout()->contentsMargins().left(), 8);
    // x() is relative to the parent widget, so the comparison means something only while both
    // widgets share one parent.
    EXPECT_LT(show->x(), find("panes-title")->x());
    click(show);
    // sidebar_hidden holds the ids of windows, so showing the sidebar again means that "main" is
    // no longer in it.
    EXPECT_FALSE(state_->sidebar_hidden.contains("main"));
}

TEST_F(Area, SettingsPageHookFillsTheBody) {
    int renders = 0;
    // The hook has two parts: the first function builds the page under the given parent, the
    // second is called to render it. It is set before start() so that the window has it from the
    // beginning.
    set_settings_page_hook({[](QWidget* parent) {
                                auto* page = new QWidget(parent);
                                page->setObjectName("settings-page");
                                return page;
                            },
                            [&](QWidget*, const WindowSnapshot& s, const Theme&, AppState&) {
                                // Fails the test if the page is ever rendered from a snapshot in
                                // which the settings are closed.
                                EXPECT_TRUE(s.settings_open);
                                ++renders;
                            }});
    start({make_workspace("w1", {make_pane("p1")})});
    EXPECT_FALSE(is_shown("settings-page"));
    state_->toggle_settings();
    settle();
    EXPECT_TRUE(shown("settings-page"));
    // Only "at least once" is required, so extra renders while the window settles do not break the
    // test.
    EXPECT_GT(renders, 0);
    EXPECT_EQ(find("settings-page")->size(), find("panes-body")->size());
    // The render function holds a reference to the local renders, so an empty hook replaces it
    // before that variable goes out of scope.
    set_settings_page_hook({});
}

TEST_F(Area, ParkedViewListsThePanesAndLaunches) {
    const QString kept = tmp_.path() + "/kept";
    QDir().mkpath(kept);
    // The three panes differ on purpose: p1 has a name and a two-line note, p2 has neither, and p3
    // has a name of blanks only.
    auto w = make_workspace("w1",
                            {make_pane("p1", PaneColor::Green, "server", "line one\nline two"),
                             make_pane("p2", std::nullopt), make_pane("p3", PaneColor::Violet, "  ")},
                            LayoutKind::Grid, std::nullopt, true);
    auto none = make_workspace("w0", {}, LayoutKind::Auto, std::nullopt, true);
    start({w, none});
    // Written straight into the store after start(), so render() has to follow for the folder to
    // appear. p1 is the only pane given a folder, hence the only row with a folder text and
    // button.
    state_->store.pane_cwds["p1"] = kept.toStdString();
    render();
    auto* view = shown("parked-view");
    ASSERT_TRUE(view);
    EXPECT_EQ(find<LaunchButton>("launch")->label(), "Launch 3 terminals");
    // Names, the whole note, folders and their buttons.
    auto* row0 = find(element_id("parked-pane", 0));
    auto* row1 = find(element_id("parked-pane", 1));
    auto* row2 = find(element_id("parked-pane", 2));
    // The rows and the two labels are dereferenced below, so ASSERT ends the test here where
    // EXPECT would go on to a null pointer.
    ASSERT_TRUE(row0 && row1 && row2);
    ASSERT_TRUE(row0->findChild<QLabel*>("parked-note") &&
                row0->findChild<ElidedLabel*>("parked-folder-text"));
    EXPECT_EQ(row0->findChild<QLabel*>("parked-name")->text(), "server");
    EXPECT_EQ(row0->findChild<QLabel*>("parked-note")->text(), "line one\nline two");
    EXPECT_EQ(row0->findChild<ElidedLabel*>("parked-folder-text")->text(), kept);
    // A name of blanks counts as no name: the row at index 2 falls back to its position counted
    // from 1, "Terminal 3".
    EXPECT_EQ(row2->findChild<QLabel*>("parked-name")->text(), "Terminal 3");
    EXPECT_FALSE(row1->findChild<QLabel*>("parked-note"));
    EXPECT_FALSE(row1->findChild<ElidedLabel*>("parked-folder-text"));  // no folder anywhere
    EXPECT_FALSE(find(element_id("parked-folder", 1)));
    click(find(element_id("parked-folder", 0)));
    // ASSERT, because the next line reads element 0.
    ASSERT_EQ(services_->revealed.size(), 1);
    EXPECT_EQ(services_->revealed[0], kept);

    // "Launch 0 terminals" does nothing.
    state_->select_workspace("w0");
    settle();
    EXPECT_EQ(find<LaunchButton>("launch")->label(), "Launch 0 terminals");
    click(find("launch"));
    // With no panes to start, the workspace must stay parked and not turn into an empty running
    // one.
    EXPECT_TRUE(ws("w0").parked);
    // Launching starts the shells in the panes.
    state_->select_workspace("w1");
    settle();
    EXPECT_EQ(find<LaunchButton>("launch")->label(), "Launch 3 terminals");
    click(find("launch"));
    // The parked flag changes within the click, while the view and the pane widgets follow after
    // settle().
    EXPECT_FALSE(ws("w1").parked);
    settle();
    EXPECT_FALSE(is_shown("parked-view"));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(shown(element_id("pane", i))) << i;
}

TEST_F(Area, LayoutPickerChoosesClosesAndTogglesInOneClick) {
    // The split of 0.3 stands for a divider dragged earlier; it is there so that choosing the
    // current layout again has something to clear.
    start({make_workspace("w1", {make_pane("p1"), make_pane("p2"), make_pane("p3")}, LayoutKind::MainLeft,
                          0.3)});
    auto* bd = backdrop(*state_, window_.get());
    ASSERT_TRUE(bd);
    auto* button = shown<LayoutButton>("layout-button");
    EXPECT_EQ(button->label(), "Main on the left");
    click(button);
    ASSERT_TRUE(state_->popover);
    auto* panel = shown("layout-picker");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->width(), 300);
    // The top right corner of the layout box in window coordinates. The panel's own top right
    // corner must lie 32 px below it, so the two are aligned on the right: with the box ending at
    // x 900, y 8, the 300 px panel would span x 600 to 900 from y 40.
    const QPoint box = find("layout-box")->mapTo(window_.get(), QPoint(find("layout-box")->width(), 0));
    EXPECT_EQ(panel->mapTo(window_.get(), QPoint(panel->width(), 0)), box + QPoint(0, 32));
    // The order matters: the position in this list is the number in the element id. 5 is "Main on
    // the left", the starting layout, and 3 is "Grid"; the clicks further down rely on both.
    const char* labels[] = {
        "Auto",       "Columns", "Rows", "Grid", "Quarters", "Main on the left", "Main on the right",
        "Main on top"};
    for (int k = 0; k < 8; ++k) {
        auto* choice = find<LayoutChoice>(element_id("layout", k));
        ASSERT_TRUE(choice) << k;
        EXPECT_EQ(korvid::label(choice->kind()), labels[k]);
        EXPECT_EQ(choice->current(), k == 5) << k;
        // An outline colour with alpha 0 is invisible, so only the current choice is seen
        // outlined.
        EXPECT_EQ(choice->outline().a, k == 5 ? theme_.accent.a : 0.0f) << k;
        // Quarters is previewed with 2 panes and the other layouts with 4. The nullopt means that
        // previews use the layout's own proportions, even though this workspace has a split of
        // 0.3.
        const unsigned panes = choice->kind() == LayoutKind::Quarters ? 2 : 4;
        EXPECT_EQ(choice->preview()->tree(), build_layout(choice->kind(), panes, std::nullopt)) << k;
        // Every label is shown whole ("Main on the left" on two lines), none cut.
        QString why;
        EXPECT_EQ(choice->label()->text(), labels[k]);
        EXPECT_TRUE(label_shows_whole_text(*choice->label(), &why)) << why.toStdString();
    }
    // One click on the button closes the open picker (and nothing reopens it).
    click(button);
    // The state is checked at once and the widget after settle(), so a reopening that waits for
    // the event loop would be caught as well.
    EXPECT_FALSE(state_->popover);
    settle();
    EXPECT_FALSE(is_shown("layout-picker"));
    // The current layout chosen again still clears the dragged split.
    click(button);
    click(find(element_id("layout", 5)));
    EXPECT_FALSE(state_->popover);
    EXPECT_EQ(ws("w1").layout, LayoutKind::MainLeft);
    // The layout is the same before and after, so code that returned early for an unchanged choice
    // would leave the 0.3 in place and fail here.
    EXPECT_EQ(ws("w1").split, std::nullopt);
    // Another choice: applied, outlined next time.
    click(button);
    click(find(element_id("layout", 3)));
    EXPECT_EQ(ws("w1").layout, LayoutKind::Grid);
    settle();
    // The same button pointer is used throughout: the widget stays and only its label follows the
    // layout.
    EXPECT_EQ(button->label(), "Grid");
    click(button);
    EXPECT_TRUE(find<LayoutChoice>(element_id("layout", 3))->current());
    // A press elsewhere closes it through the backdrop, applying nothing.
    QTest::mousePress(find("panes-title"), Qt::LeftButton);
    QTest::mouseRelease(find("panes-title"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(state_->popover);
    // Grid was set by the earlier choice, so it shows that the press outside left the workspace as
    // it was.
    EXPECT_EQ(ws("w1").layout, LayoutKind::Grid);
    // A picker of another window shows nothing here.
    state_->popover = Popover::LayoutPicker();
    // The window under test is "main". The popover is open in the shared state, but it is
    // addressed to another window.
    state_->popover_window = "w2";
    state_->notify();
    settle();
    EXPECT_FALSE(is_shown("layout-picker"));
}

TEST_F(Area, UnknownStoredLayoutShowsAuto) {
    auto w = make_workspace("w1", {make_pane("p1"), make_pane("p2")});
    // "spiral" is not a layout name, so whatever layout_from_name() returns for it has to be
    // labelled "Auto" and not fail.
    w.layout = layout_from_name("spiral");
    start({w});
    EXPECT_EQ(find<LayoutButton>("layout-button")->label(), "Auto");
}

TEST_F(Area, UpdateBannerPerStatus) {
    start({make_workspace("w1", {make_pane("p1")})});
    // A build with the product's page: "Download" opens it outside an AppImage.
    state_->update_hooks.product_page = "https://example.org/korvid";
    struct Case {
        UpdateStatus status;
        const char* text;  // empty: no banner
        // Whether the buttons update-now, update-later and update-dismiss are expected, in that
        // order.
        bool download, later, dismiss;
    };
    const Case cases[] = {
        {UpdateStatus::Idle{}, "", false, false, false},
        {UpdateStatus::Checking{}, "", false, false, false},
        {UpdateStatus::UpToDate{}, "", false, false, false},
        {UpdateStatus::Available{"2.0.1", "n"}, "korvid 2.0.1 is available.", true, true, false},
        {UpdateStatus::Downloading{37}, "Downloading the update: 37%", false, false, false},
        {UpdateStatus::Failed{"no space left"}, "The update did not work: no space left", false, false, true},
    };
    for (const auto& c : cases) {
        // All cases run on one window, so each status must also clear what the one before it
        // showed: the download buttons must be gone at 37%, for example.
        state_->update_status = c.status;
        state_->notify();
        settle();
        // An empty string starts with its terminating zero, so this is false for the states
        // without a banner.
        const bool banner = *c.text != 0;
        EXPECT_EQ(is_shown("update-banner"), banner) << c.text;
        if (!banner) continue;
        EXPECT_EQ(find<UpdateBanner>("update-banner")->text(), c.text);
        EXPECT_EQ(find("update-banner")->height(), 40);
        EXPECT_EQ(is_shown("update-now"), c.download) << c.text;
        EXPECT_EQ(is_shown("update-later"), c.later) << c.text;
        EXPECT_EQ(is_shown("update-dismiss"), c.dismiss) << c.text;
    }
    // "Later" keeps the offered update.
    state_->pending_update = UpdateInfo{"2.0.1", "", "https://example.invalid/k.AppImage", ""};
    // The status and pending_update are separate fields. "Later" sets the status back to Idle and
    // hides the banner, yet the update itself must remain.
    state_->update_status = UpdateStatus::Available{"2.0.1", ""};
    state_->notify();
    settle();
    EXPECT_EQ(find<Button>("update-now")->label(), "Download");
    // "Download" asks the self-updater to install (outside an AppImage it opens the product page).
    const QByteArray appimage = qgetenv("APPIMAGE");
    // Without this, a test run started from an AppImage would not take the product page route.
    qunsetenv("APPIMAGE");
    std::vector<std::string> opened;
    // Records the request in a list, so no browser is opened during the test.
    state_->update_hooks.open_page = [&](const std::string& url) { opened.push_back(url); };
    click(find("update-now"));
    EXPECT_EQ(opened.size(), 1u);
    // Puts the environment back for whatever runs later in this process.
    if (!appimage.isEmpty()) qputenv("APPIMAGE", appimage);
    click(find("update-later"));
    EXPECT_TRUE(state_->update_status.is<UpdateStatus::Idle>());
    EXPECT_TRUE(state_->pending_update);
    settle();
    EXPECT_FALSE(is_shown("update-banner"));
    // "Dismiss" after a failure.
    state_->update_status = UpdateStatus::Failed{"x"};
    state_->notify();
    settle();
    click(find("update-dismiss"));
    EXPECT_TRUE(state_->update_status.is<UpdateStatus::Idle>());
    // Only the first open window shows it.
    state_->update_status = UpdateStatus::Downloading{5};
    // The status alone would show the banner, as the 37% case did. It stays hidden only because
    // "w2" now comes before "main".
    state_->open_windows = {"w2", "main"};
    state_->notify();
    settle();
    EXPECT_FALSE(is_shown("update-banner"));
}
