// The sidebar as a whole: its sections, the pane list, the parked list, the
// resource rows and the footer.
#include "sidebar_fixture.h"
#include "ui/parts/controls.h"
#include "ui/parts/icons.h"
#include "ui/sidebar/menu_rules.h"

namespace korvid::testing {
namespace {

using Sidebar = SidebarTest;

// The record is present but its list is empty, which differs from a store with no record at all:
// code that reads through d.workspaces still finds something there.
StoreData no_workspaces() {
    StoreData d;
    d.workspaces = PersistedWorkspaces{};
    return d;
}

TEST_F(Sidebar, SectionsAndFooter) {
    open();
    EXPECT_EQ(window->sidebar->width(), 240);
    EXPECT_EQ(find<QLabel>("product-name")->text(), "korvid");
    EXPECT_EQ(find<IconButton>("hide-sidebar")->tooltip(), "Hide sidebar (Ctrl+Shift+B)");
    EXPECT_EQ(find<IconButton>("new-workspace")->tooltip(), "New workspace (Ctrl+Shift+N)");
    EXPECT_EQ(find<IconButton>("open-settings")->tooltip(), "Settings (Ctrl+Shift+,)");
    EXPECT_EQ(find<QLabel>("version")->text(), "v0.2.3");
    for (const char* id : {"CPU", "RAM", "Disk", "Net", "CPU:1", "RAM:1", "Disk:1", "Net:1"})
        EXPECT_NE(find(id), nullptr) << id;

    click("new-workspace");
    // The count covers the whole store, not just this window: wa and wb in main, wc in w2 and the
    // new one make 4.
    EXPECT_EQ(state().workspaces().size(), 4u);
    click("open-settings");
    EXPECT_TRUE(state().settings_open["main"]);
    click("hide-sidebar");
    EXPECT_TRUE(state().sidebar_hidden.count("main"));
}

TEST_F(Sidebar, BrandWithoutAnAddressOpensNothing) {
    open();
    // The test stops here if the build sets an address, since the first click would then open it
    // and the check for an empty list would not apply.
    ASSERT_STREQ(brand_address(), "") << "no address is built in by default";
    click("brand");
    EXPECT_TRUE(services->opened.empty());
    window->sidebar->set_brand_address("https://example.org/");
    state().notify();
    settle();
    click("brand");
    ASSERT_EQ(services->opened.size(), 1u);
    EXPECT_EQ(services->opened[0], QUrl("https://example.org/"));
}

// The store goes to the base constructor, so it has to be chosen by a fixture type: a test body
// runs too late for that.
struct EmptySidebar : SidebarTest {
    EmptySidebar() : SidebarTest(no_workspaces()) {}
};

TEST_F(EmptySidebar, NoWorkspacesAndNoMetrics) {
    // The state makes a first workspace when the store has none: take it away again.
    state().store.workspaces = PersistedWorkspaces{};
    state().store.settings.resources.show_in_sidebar = {false, false, false, false};
    open();
    EXPECT_EQ(find("ws:0"), nullptr);
    EXPECT_EQ(find("parked-toggle"), nullptr);
    EXPECT_NE(find("workspace-list"), nullptr);
    EXPECT_NE(find("open-processes"), nullptr);
    EXPECT_NE(find("open-summary"), nullptr);
    for (const char* id : {"CPU", "RAM", "Disk", "Net"}) EXPECT_EQ(find(id), nullptr) << id;
    EXPECT_NE(find("brand"), nullptr);
}

TEST_F(Sidebar, EmptyHistoryShowsMissingSampleTexts) {
    open();
    struct Row {
        const char* id;
        const char* value;
        float scale;
    };
    // With no samples the chart maximum is a fixed starting scale: 100 for the two percentages,
    // 1'000'000 for Disk and 100'000 for Net. The id doubles as the label text.
    for (const Row& r : {Row{"CPU", "n/a", 100}, Row{"RAM", "n/a", 100}, Row{"Disk", "n/a", 1'000'000},
                         Row{"Net", "n/a", 100'000}}) {
        auto* row = find<MetricRow>(r.id);
        ASSERT_NE(row, nullptr) << r.id;
        EXPECT_EQ(row->label()->text(), r.id);
        EXPECT_EQ(row->value()->text(), r.value) << r.id;
        EXPECT_FLOAT_EQ(row->chart()->max(), r.scale) << r.id;
        EXPECT_EQ(row->chart()->height(), 18);
        EXPECT_TRUE(row->chart()->series().front().values.empty());
    }
    // A sample arrives: the rows follow.
    ResourceSample s;
    // The expected texts follow from these values: 23.5 rounds up to 24%, 1 of 4 is 25%, and 2000
    // bytes show as 2.00 KB/s because the units step by 1000, not 1024.
    s.cpu_percent = 23.5f;
    s.mem_used = 1;
    s.mem_total = 4;
    s.disk_read = 2000;
    s.net_down = 2'000'000;
    feed->push_resource_sample(s);
    settle();
    EXPECT_EQ(find<MetricRow>("CPU")->value()->text(), "24%");
    EXPECT_EQ(find<MetricRow>("RAM")->value()->text(), "25%");
    EXPECT_EQ(find<MetricRow>("Disk")->value()->text(), "2.00 KB/s");
    EXPECT_EQ(find<MetricRow>("Net")->value()->text(), "2.00 MB/s");
    // The sample of 2'000'000 exceeds the starting scale of 100'000, so the chart grows to the
    // sample plus 15 percent: 2'000'000 * 1.15 = 2'300'000.
    EXPECT_FLOAT_EQ(find<MetricRow>("Net")->chart()->max(), 2'300'000);
    EXPECT_EQ(find<MetricRow>("Disk")->chart()->series().size(), 2u);
    // The store is changed directly, so the test has to notify by hand to get the rows redrawn.
    // The same sample then reads 2'000'000 * 8 = 16'000'000 bits per second, shown as 16.0 Mb/s.
    state().store.settings.resources.network_unit = NetworkUnit::Bits;
    state().notify();
    settle();
    EXPECT_EQ(find<MetricRow>("Net")->value()->text(), "16.0 Mb/s");
}

TEST_F(Sidebar, PopOutButtonsOpenTheirKinds) {
    open();
    EXPECT_EQ(opacity_of(find("CPU:1")), 0.0) << "hidden until its row is hovered";
    struct Row {
        const char* id;
        PopOutKind kind;
        const char* title;
    };
    for (const Row& r :
         {Row{"CPU:1", PopOutKind::Cpu, "CPU"}, Row{"RAM:1", PopOutKind::Ram, "RAM"},
          Row{"Disk:1", PopOutKind::Disk, "Disk I/O"}, Row{"Net:1", PopOutKind::Net, "Network I/O"},
          Row{"open-processes", PopOutKind::Processes, "Processes"},
          Row{"open-summary", PopOutKind::Summary, "Resources summary"}}) {
        click(r.id);
        ASSERT_TRUE(state().popouts.count(r.kind)) << r.id;
        QWidget* w = state().popouts.at(r.kind);
        ASSERT_NE(w, nullptr) << r.id;
        EXPECT_EQ(w->windowTitle(), r.title);
    }
    EXPECT_NE(dynamic_cast<ProcessesView*>(state().popouts.at(PopOutKind::Processes).data()), nullptr);
}

TEST_F(Sidebar, PaneListTitlesAndNotes) {
    Pane& p1 = *state().pane_mut("pa1");
    p1.note = "\r\nx";
    Pane& p2 = *state().pane_mut("pa2");
    // A name of blanks only falls back to the numbered title, Terminal 2, while a name with text
    // keeps its outer spaces, as pa3 shows below.
    p2.name = "   ";
    p2.note = "first line\r\nsecond";
    state().pane_mut("pa3")->name = "  spaced  ";
    open();
    auto* item0 = find<PaneItem>("pane-item:0");
    auto* item1 = find<PaneItem>("pane-item:1");
    auto* item2 = find<PaneItem>("pane-item:2");
    ASSERT_TRUE(item0 && item1 && item2);
    EXPECT_EQ(item0->title()->text(), "Terminal 1");
    EXPECT_FALSE(item0->note()->isVisible()) << "a note whose first line is empty shows no note line";
    EXPECT_EQ(item1->title()->text(), "Terminal 2");
    EXPECT_TRUE(item1->note()->isVisible());
    EXPECT_EQ(item1->note()->text(), "first line");
    EXPECT_EQ(item2->title()->text(), "  spaced  ");
    // The active pane (pa2) in the text colour, the others muted; colour dots.
    const Theme theme = current_theme();
    EXPECT_EQ(item1->title()->shown_color(), theme.text);
    EXPECT_EQ(item0->title()->shown_color(), theme.muted);
    EXPECT_EQ(item0->dot()->fill(), std::optional(theme.cyan));
    EXPECT_FALSE(item2->dot()->fill());

    click("pane-item:2");
    EXPECT_EQ(state().find_workspace("wa")->active_pane_id, "pa3");

    // The row estimate counts 41 for pa1 (its note is not blank) and 41 for pa2.
    std::vector<const Workspace*> unparked{state().find_workspace("wa"), state().find_workspace("wb")};
    // The tops are running sums. wa's row starts at 76 and is 34 high; its open pane list adds 8,
    // then 41 for each pane with a note and 25 for pa3 without one, so wb's row starts at 225. Its
    // own 34 and 46 more put the first parked row at 305.
    const RowTops tops = row_tops(unparked, "wa", 1);
    EXPECT_EQ(tops.unparked, (std::vector<float>{76, 76 + 34 + 8 + 41 + 41 + 25}));
    EXPECT_EQ(tops.parked, (std::vector<float>{76 + 34 + 8 + 41 + 41 + 25 + 34 + 46}));
    // With no unparked rows the gap of 46 follows the start directly: 76 + 46 = 122, and the
    // second parked row is 34 lower at 156.
    EXPECT_EQ(row_tops({}, "", 2).parked, (std::vector<float>{122, 156}));
}

TEST_F(Sidebar, ParkedListFollowsTheToggleAndTheActiveWorkspace) {
    state().move_workspace_to_window("wc", "main");
    // wa is selected so that the parked wc is not the active workspace, which would hold the list
    // open and spoil the collapsed checks below.
    state().select_workspace("wa");
    settle();
    open();
    auto* toggle = find<ParkedToggle>("parked-toggle");
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->label()->text(), "Parked  1");
    EXPECT_EQ(toggle->caret()->icon(), Icon::CaretRight);
    EXPECT_EQ(find("parked:0"), nullptr);
    click("parked-toggle");
    EXPECT_TRUE(state().parked_expanded);
    EXPECT_NE(find("parked:0"), nullptr);
    EXPECT_EQ(find<ParkedToggle>("parked-toggle")->caret()->icon(), Icon::CaretDown);
    EXPECT_EQ(opacity_of(find("parked:0")), 0.7) << "a parked row that is not active";
    click("parked-toggle");
    EXPECT_EQ(find("parked:0"), nullptr);

    // A parked active workspace forces the list open; the toggle flips the flag only.
    state().select_workspace("wc");
    settle();
    EXPECT_NE(find("parked:0"), nullptr);
    EXPECT_EQ(find<ParkedToggle>("parked-toggle")->caret()->icon(), Icon::CaretDown);
    EXPECT_EQ(opacity_of(find("parked:0")), 1.0);
    // The two earlier clicks left parked_expanded false, and only the active wc keeps the list
    // open. This click therefore turns the flag to true, and the parked row stays on screen.
    click("parked-toggle");
    EXPECT_TRUE(state().parked_expanded);
    EXPECT_NE(find("parked:0"), nullptr);
}

}  // namespace
}  // namespace korvid::testing
