// Renders of a long workspace list: a render that changes nothing leaves every
// row alone, a change reaches only the rows it changed, and a parked list of
// thousands makes the rows in view, bringing the others as it scrolls.
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <map>
#include <set>

#include "common/window_pointer.h"
#include "sidebar_fixture.h"

namespace korvid::testing {
namespace {

// wa (active, three panes) and wb in "main", then `count` parked workspaces p0, p1,
// ... ("Parked 0", ...), or unparked ones u0, u1, ... ("Open 0", ...).
StoreData long_store(int count, bool parked = true) {
    StoreData d = sample_store();
    auto& list = d.workspaces->workspaces;
    list.erase(list.begin() + 2);  // wc lives in another window
    for (int i = 0; i < count; ++i) {
        const std::string id = (parked ? "p" : "u") + std::to_string(i);
        list.push_back(workspace(id, "main", {pane(id + "-1")}, id + "-1", parked));
        list.back().name = (parked ? "Parked " : "Open ") + std::to_string(i);
    }
    d.workspaces->active_by_window = {{"main", "wa"}};
    return d;
}

struct LongList : SidebarTest {
    LongList() : SidebarTest(long_store(60)) { state().parked_expanded = true; }
};

// Counts the events that reach each workspace row and pane item (or anything
// inside them), by the row's element id. Paints are left out (they follow from
// the window), and so are moves and resizes: a row that the layout moves down
// under a taller pane list is not rendered again.
class RowEvents : public QObject {
public:
    RowEvents() { qApp->installEventFilter(this); }
    ~RowEvents() override { qApp->removeEventFilter(this); }
    std::set<std::string> rows() const {
        std::set<std::string> out;
        for (const auto& [id, n] : counts) out.insert(id.toStdString());
        return out;
    }
    std::map<QString, int> counts;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
            case QEvent::Paint:
            case QEvent::UpdateRequest:
            case QEvent::UpdateLater:
            case QEvent::Move:
            case QEvent::Resize:
                return false;
            default:
                break;
        }
        for (QObject* p = o; p; p = p->parent()) {
            if (qobject_cast<WorkspaceRow*>(p) || qobject_cast<PaneItem*>(p)) {
                ++counts[p->objectName()];
                break;
            }
        }
        return false;
    }
};

TEST_F(LongList, RenderThatChangesNothingTouchesNoRow) {
    SidebarWindow& w = open();
    ASSERT_NE(find("parked:59"), nullptr);
    ASSERT_NE(find("pane-item:2"), nullptr);
    RowEvents events;
    w.render();
    settle();
    EXPECT_EQ(events.rows(), std::set<std::string>{}) << "an unchanged render";

    // A sample tick renders again with only the charts changed.
    ResourceSample sample;
    sample.cores = 4;
    sample.cpu_percent = 37;
    feed->push_resource_sample(sample);
    settle();
    EXPECT_EQ(events.rows(), std::set<std::string>{}) << "a sample tick";
}

TEST_F(LongList, ChangeReachesOnlyTheRowsItChanged) {
    open();
    RowEvents events;
    state().rename_workspace("p7", "Seventh");
    settle();
    EXPECT_EQ(events.rows(), std::set<std::string>{"parked:7"});
    EXPECT_EQ(find<WorkspaceRow>("parked:7")->name()->text(), "Seventh");

    events.counts.clear();
    state().set_pane_note("pa3", "watch the build");
    settle();
    EXPECT_EQ(events.rows(), std::set<std::string>{"pane-item:2"});
    EXPECT_EQ(find<PaneItem>("pane-item:2")->note()->text(), "watch the build");

    // Another active workspace: the rows that change look are rendered again, no other.
    events.counts.clear();
    state().select_workspace("p3");
    settle();
    std::set<std::string> rows = events.rows();
    EXPECT_TRUE(rows.contains("ws:0") && rows.contains("parked:3")) << rows.size();
    EXPECT_FALSE(rows.contains("parked:4") || rows.contains("parked:59") || rows.contains("ws:1"));
    EXPECT_EQ(opacity_of(find("parked:3")), 1.0);
    EXPECT_EQ(opacity_of(find("parked:4")), 0.7);
}

TEST_F(LongList, RowDeletedFromOutsideIsMadeAgain) {
    SidebarWindow& w = open();
    delete find("parked:3");
    w.render();
    settle();
    auto* row = find<WorkspaceRow>("parked:3");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(row->name()->text(), "Parked 3");
    EXPECT_EQ(row->y() - find("parked:2")->y(), find("parked:4")->y() - row->y());
}

// Rows in the order the list shows them, with their names, and whether each one is
// shown. The parked rows that exist follow the parked list, in order of position.
std::vector<std::string> shown_rows(SidebarWindow& w) {
    const auto row_text = [](QWidget* item) {
        std::string out = item->objectName().toStdString();
        if (auto* row = qobject_cast<WorkspaceRow*>(item)) out += "=" + row->name()->text().toStdString();
        return out + (item->isVisible() ? "" : " hidden");
    };
    std::vector<std::string> out;
    QWidget* list = w.find("workspace-list-content");
    auto* layout = list->layout();
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* item = layout->itemAt(i)->widget();
        if (!item) continue;
        out.push_back(row_text(item));
        if (item->objectName() != "parked-list") continue;
        QList<WorkspaceRow*> rows = item->findChildren<WorkspaceRow*>(Qt::FindDirectChildrenOnly);
        rows.removeIf([](WorkspaceRow* r) { return r->objectName().isEmpty(); });  // going
        std::sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        for (WorkspaceRow* row : rows) out.push_back(row_text(row));
    }
    return out;
}

struct LongWorkspaceList : SidebarTest {
    static constexpr int kOpen = int(SidebarView::kNewRowsPerRender) * 2 + 5;
    LongWorkspaceList() : SidebarTest(long_store(kOpen, false)) {}
};

TEST_F(LongWorkspaceList, ListLongerThanOneRenderIsFinishedByTheNextOnes) {
    SidebarWindow& w = open();
    w.render();
    for (int i = 0; i < 10 && w.sidebar->rows_pending(); ++i) settle();
    ASSERT_FALSE(w.sidebar->rows_pending());
    std::vector<std::string> rows = shown_rows(w);
    ASSERT_EQ(rows.size(), std::size_t(2 + 1 + kOpen)) << "ws:0, pane-list, ws:1, the rows";
    EXPECT_EQ(rows[0], "ws:0=Name wa");
    EXPECT_EQ(rows[1], "pane-list");
    for (int i = 0; i < kOpen; ++i)
        ASSERT_EQ(rows[std::size_t(3 + i)], "ws:" + std::to_string(i + 2) + "=Open " + std::to_string(i));
    // Rows are laid out one under the other.
    EXPECT_EQ(find("ws:3")->y() - find("ws:2")->y(),
              find(QString("ws:%1").arg(kOpen + 1))->y() - find(QString("ws:%1").arg(kOpen))->y());
}

struct VeryLongList : SidebarTest {
    static constexpr int kParked = 2000;
    VeryLongList() : SidebarTest(long_store(kParked)) { state().parked_expanded = true; }

    QScrollBar* scroll_bar() { return find<QScrollArea>("workspace-list")->verticalScrollBar(); }
    // The parked rows the list shows (wholly or in part) now.
    std::pair<int, int> rows_in_view() {
        QWidget* viewport = find<QScrollArea>("workspace-list")->viewport();
        QWidget* parked = find("parked-list");
        const int top = parked->mapTo(viewport, QPoint(0, 0)).y();
        const int first = std::max(0, -top / ParkedRows::kPitch);
        const int last =
            std::min(kParked, (viewport->height() - top + ParkedRows::kPitch - 1) / ParkedRows::kPitch);
        return {first, last};
    }
    // The row exists and is shown whole in the list's view.
    bool wholly_in_view(QWidget* row) {
        if (!row) return false;
        QWidget* viewport = find<QScrollArea>("workspace-list")->viewport();
        const QRect r(row->mapTo(viewport, QPoint(0, 0)), row->size());
        return row->isVisible() && viewport->rect().contains(r);
    }
    // The popover panel is shown beside the row: its top 30 px below the row's top, or
    // its bottom 2 px below it; never over the row.
    bool beside(QWidget* panel, QWidget* row) {
        const QRect p = panel->geometry();
        const QRect r(row->mapTo(window.get(), QPoint(0, 0)), row->size());
        return panel->isVisible() && (p.top() == r.top() + 30 || p.bottom() + 1 == r.top() + 2);
    }
    // Every parked row in view exists, is shown, shows its own workspace and sits at its position.
    void expect_rows_in_view() {
        const auto [first, last] = rows_in_view();
        ASSERT_LT(first, last);
        for (int i = first; i < last; ++i) {
            auto* row = find<WorkspaceRow>(QString("parked:%1").arg(i));
            ASSERT_NE(row, nullptr) << i;
            EXPECT_TRUE(row->isVisible()) << i;
            EXPECT_EQ(row->name()->text(), QString("Parked %1").arg(i));
            EXPECT_EQ(row->y(), i * ParkedRows::kPitch);
            EXPECT_EQ(row->width(), find("parked-list")->width());
        }
    }
    // The parked rows that exist, once those let go of are deleted.
    std::size_t rows_made() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return find("parked-list")->findChildren<WorkspaceRow*>(Qt::FindDirectChildrenOnly).size();
    }
    // At most the rows in view and the ones kept around them.
    std::size_t most_rows() {
        const auto [first, last] = rows_in_view();
        return std::size_t(last - first) + 2 * SidebarView::kParkedRowsAround;
    }
    // Turns the mouse wheel over the list, `notches` times down (up when negative).
    void wheel(int notches) {
        QWidget* viewport = find<QScrollArea>("workspace-list")->viewport();
        const QPointF at = viewport->rect().center();
        for (int i = 0; i < std::abs(notches); ++i) {
            QWheelEvent e(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, notches > 0 ? -120 : 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &e);
            settle();
        }
    }
};

TEST_F(VeryLongList, MakesTheRowsInViewAndScrollingBringsTheRest) {
    SidebarWindow& w = open();
    settle();
    std::vector<std::string> rows = shown_rows(w);
    ASSERT_GE(rows.size(), 6u);
    EXPECT_EQ(rows[0], "ws:0=Name wa");
    EXPECT_EQ(rows[1], "pane-list");
    EXPECT_EQ(rows[3], "parked-box");
    EXPECT_EQ(rows[4], "parked-list");
    // The rows from the top, in order, and not all of them: the list is as tall as all
    // of them, so the scroll bar shows the whole length.
    for (std::size_t i = 5; i < rows.size(); ++i)
        ASSERT_EQ(rows[i], "parked:" + std::to_string(i - 5) + "=Parked " + std::to_string(i - 5));
    EXPECT_LE(rows_made(), most_rows());
    EXPECT_EQ(find("parked-list")->height(), kParked * ParkedRows::kPitch - 2);
    expect_rows_in_view();

    // The wheel, far enough to need rows not made at first.
    wheel(150);
    ASSERT_GT(rows_in_view().first, int(SidebarView::kParkedRowsAround));
    expect_rows_in_view();
    EXPECT_EQ(find("parked:0"), nullptr) << "rows far above the view are used again";
    EXPECT_LE(rows_made(), most_rows());

    // The scroll bar's handle dragged to the end.
    scroll_bar()->setValue(scroll_bar()->maximum());
    settle();
    EXPECT_EQ(rows_in_view().second, kParked);
    expect_rows_in_view();
    EXPECT_LE(rows_made(), most_rows());

    // A rename reaches the row in view; so does a workspace going away above it.
    state().rename_workspace("p1990", "Near the end");
    settle();
    EXPECT_EQ(find<WorkspaceRow>("parked:1990")->name()->text(), "Near the end");
    state().delete_workspace("p0");
    settle();
    EXPECT_EQ(find<WorkspaceRow>("parked:1990")->name()->text(), "Parked 1991");
    EXPECT_EQ(find("parked-list")->height(), (kParked - 1) * ParkedRows::kPitch - 2);

    // Closing the list drops its rows; opening it again makes them anew.
    click("parked-toggle");
    EXPECT_EQ(find("parked:1990"), nullptr);
    EXPECT_EQ(shown_rows(w).size(), 4u);
    EXPECT_FALSE(find("parked-list")->isVisible());
    click("parked-toggle");
    settle();
    rows = shown_rows(w);
    ASSERT_GT(rows.size(), 5u);
    EXPECT_EQ(rows[5], "parked:0=Parked 1");
}

// The row being renamed stays while the list scrolls far away and back: the typing
// goes on, and a key typed while the row is out of sight brings it back into view first.
TEST_F(VeryLongList, RenameOutlivesScrollingAwayAndTypingBringsItsRowBack) {
    open();
    double_click("parked:2");
    ASSERT_TRUE(state().editing);
    auto* field = find_element<TextInput>(find("parked:2"), "text-input");
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, "Far");
    scroll_bar()->setValue(scroll_bar()->maximum());
    settle();
    ASSERT_EQ(rows_in_view().second, kParked);
    ASSERT_NE(find("parked:2"), nullptr);
    EXPECT_EQ(find_element<TextInput>(find("parked:2"), "text-input"), field);
    EXPECT_TRUE(field->is_focused());
    QTest::keyClicks(field, " away");
    settle();
    EXPECT_TRUE(wholly_in_view(find("parked:2"))) << "typed into, the row is in sight again";
    expect_rows_in_view();
    // The wheel takes it out of sight again; Enter brings it back and renames it.
    wheel(40);
    ASSERT_FALSE(wholly_in_view(find("parked:2")));
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_EQ(state().find_workspace("p2")->name, "Far away");
    ASSERT_TRUE(wholly_in_view(find("parked:2")));
    EXPECT_EQ(find<WorkspaceRow>("parked:2")->name()->text(), "Far away");
}

// The menu of a row deep in the list opens beside it, follows it while the wheel
// turns and the row stays in view, and closes once the row leaves the view: its
// entries never act on a row out of sight. The same holds for the delete confirmation.
TEST_F(VeryLongList, MenuStaysBesideItsRowAndClosesWhenTheRowLeavesTheView) {
    SidebarWindow& w = open();
    wheel(60);
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirmation" : "menu");
        // The second row in view: near the top of the list, far down the list's length.
        const int i = rows_in_view().first + 1;
        const std::string id = "p" + std::to_string(i);
        QPointer<QWidget> row = find(QString("parked:%1").arg(i));
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(wholly_in_view(row));
        click(QString("ws-menu:%1").arg(1000 + i));
        if (confirm) click("m-delete");
        ASSERT_TRUE(state().popover);
        const QString panel_id = confirm ? "confirm-panel" : "ws-menu-panel";
        QPointer<PopoverPanel> panel = find<PopoverPanel>(panel_id);
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(beside(panel, row)) << panel->y() << " " << row->mapTo(&w, QPoint(0, 0)).y();

        // One notch up: the row moves down and stays in view; the menu moves with it.
        const int row_y = row->mapTo(&w, QPoint(0, 0)).y();
        wheel(-1);
        ASSERT_TRUE(state().popover);
        ASSERT_GT(row->mapTo(&w, QPoint(0, 0)).y(), row_y);
        EXPECT_TRUE(beside(panel, row)) << panel->y() << " " << row->mapTo(&w, QPoint(0, 0)).y();

        // Down, notch by notch: open exactly while the row is wholly in view.
        int closed_at = -1;
        for (int n = 0; n < 80; ++n) {
            wheel(1);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const bool in_view = row && row == find(QString("parked:%1").arg(i)) && wholly_in_view(row);
            if (state().popover) {
                EXPECT_TRUE(in_view) << n;
                ASSERT_TRUE(panel && row) << n;
                EXPECT_TRUE(beside(panel, row)) << n;
            } else {
                if (closed_at < 0) closed_at = n;
                EXPECT_EQ(find<PopoverPanel>(panel_id), nullptr) << n;
            }
        }
        EXPECT_GE(closed_at, 0) << "the menu closed";
        EXPECT_LT(closed_at, 10);
        EXPECT_EQ(state().find_workspace(id)->name, "Parked " + std::to_string(i));
        EXPECT_FALSE(state().editing);
        wheel(-80);
    }
    EXPECT_EQ(state().workspaces().size(), std::size_t(2 + kParked)) << "nothing deleted";
}

// A menu opened on a row that the view's edge cuts shows the row whole.
TEST_F(VeryLongList, MenuOfARowCutByTheViewsEdgeShowsTheRowWhole) {
    open();
    wheel(20);
    QWidget* viewport = find<QScrollArea>("workspace-list")->viewport();
    const int i = rows_in_view().second - 1;
    QWidget* row = find(QString("parked:%1").arg(i));
    ASSERT_NE(row, nullptr);
    // Half of it below the view's bottom edge.
    const int bottom = row->mapTo(viewport, QPoint(0, 0)).y() + row->height();
    scroll_bar()->setValue(scroll_bar()->value() + bottom - viewport->height() - row->height() / 2);
    settle();
    ASSERT_EQ(row->mapTo(viewport, QPoint(0, 0)).y() + row->height() / 2, viewport->height());
    click(QString("ws-menu:%1").arg(1000 + i));
    ASSERT_EQ(state().popover, Popover::WorkspaceMenu("p" + std::to_string(i)));
    EXPECT_TRUE(wholly_in_view(row));
    auto* panel = find<PopoverPanel>("ws-menu-panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(beside(panel, row));
}

// wa (active) and wb, then 30 open workspaces u0.. and 30 parked ones p0.. in "main";
// wc parked in "w2". More rows than the list shows at once.
StoreData many_workspaces() {
    StoreData d = sample_store();
    auto& list = d.workspaces->workspaces;
    for (const bool parked : {false, true}) {
        for (int i = 0; i < 30; ++i) {
            const std::string id = (parked ? "p" : "u") + std::to_string(i);
            list.push_back(workspace(id, "main", {pane(id + "-1")}, id + "-1", parked));
        }
    }
    return d;
}

struct ManyWorkspaces : SidebarTest {
    ManyWorkspaces() : SidebarTest(many_workspaces()) {}

    // Closes the window and starts again from a fresh state of the same workspaces.
    void start_over() {
        window.reset();
        t.state = std::make_unique<AppState>(LoadedStore{many_workspaces(), std::nullopt},
                                             t.dir.path().toStdString());
        t.state->set_shell_host(&t.host);
        t.state->resources = feed.get();
        t.state->open_windows = {"main", "w2"};
    }

    QScrollBar* scroll_bar() { return find<QScrollArea>("workspace-list")->verticalScrollBar(); }
    // The row that shows the window's active workspace is shown whole in the list's view.
    void expect_active_row_in_view() {
        const std::string active = state().store.workspaces->active_by_window.at("main");
        const Workspace* w = state().find_workspace(active);
        ASSERT_NE(w, nullptr);
        QWidget* viewport = find<QScrollArea>("workspace-list")->viewport();
        int shown = 0;
        for (auto* row : find("workspace-list-content")->findChildren<WorkspaceRow*>()) {
            if (!row->isVisible() || row->objectName().isEmpty() ||
                row->name()->text() != QString::fromStdString(w->name))
                continue;
            ++shown;
            const QRect r(row->mapTo(viewport, QPoint(0, 0)), row->size());
            EXPECT_TRUE(viewport->rect().contains(r))
                << active << " at " << r.top() << ".." << r.bottom() << " of " << viewport->height();
        }
        EXPECT_EQ(shown, 1) << active;
    }
};

// Whatever makes another workspace the active one scrolls its row into view.
TEST_F(ManyWorkspaces, ActiveWorkspaceRowIsScrolledIntoView) {
    struct Case {
        const char* name;
        std::function<void(AppState&)> change;
        std::string active;
    };
    const std::vector<Case> cases{
        {"a new workspace", [](AppState& s) { s.new_workspace(); }, ""},
        {"the last one selected", [](AppState& s) { s.select_workspace("u29"); }, "u29"},
        {"moved in from another window, parked",
         [](AppState& s) { s.move_workspace_to_window("wc", "main"); }, "wc"},
        {"the first one selected while the list shows its end",
         [this](AppState& s) {
             scroll_bar()->setValue(scroll_bar()->maximum());
             settle();
             s.select_workspace("u0");
         },
         "u0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_over();
        open();
        ASSERT_GT(scroll_bar()->maximum(), 0) << "the list is longer than its view";
        c.change(state());
        settle();
        if (!c.active.empty()) {
            EXPECT_EQ(state().store.workspaces->active_by_window.at("main"), c.active);
        }
        expect_active_row_in_view();
    }
}

// Launching the active parked workspace moves its row up to the open ones: the list
// follows it there. A render that changes nothing else leaves the user's scrolling alone.
TEST_F(ManyWorkspaces, LaunchedActiveRowIsFollowedOtherRendersKeepTheScrolling) {
    state().parked_expanded = true;
    open();
    scroll_bar()->setValue(scroll_bar()->maximum());
    settle();
    click("parked:29");
    ASSERT_EQ(state().store.workspaces->active_by_window.at("main"), "p29");
    expect_active_row_in_view();
    click("ws-launch:29");
    ASSERT_FALSE(state().find_workspace("p29")->parked);
    expect_active_row_in_view();

    scroll_bar()->setValue(0);
    settle();
    state().rename_workspace("u3", "Third");
    ResourceSample sample;
    sample.cores = 4;
    feed->push_resource_sample(sample);
    settle();
    EXPECT_EQ(scroll_bar()->value(), 0);
}

// A smaller window hides the bottom of the list: when that is where the active row was, the
// list follows it; a row the user scrolled away from stays away, and so does the scrolling.
TEST_F(ManyWorkspaces, ResizeThatHidesTheActiveRowBringsItBack) {
    struct Case {
        const char* name;
        std::string active;
        bool parked_expanded;
    };
    const std::vector<Case> cases{
        {"the last open row", "u29", false},
        {"a parked row", "p29", true},
        {"an open row in the middle", "u15", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_over();
        state().parked_expanded = c.parked_expanded;
        state().select_workspace(c.active);
        SidebarWindow& w = open();
        expect_active_row_in_view();
        for (const int height : {560, 430, 330, 800, 300}) {
            SCOPED_TRACE(height);
            w.resize(w.width(), height);
            settle();
            expect_active_row_in_view();
        }
    }

    // Scrolled away by the user, the active row is left where it is.
    scroll_bar()->setValue(0);
    settle();
    window->resize(window->width(), 280);
    settle();
    EXPECT_EQ(scroll_bar()->value(), 0);
}

// The wheel turned over a pointer that stays where it is: the hover (the row's highlight
// and its "⋯" button) goes to the row now under the pointer, open or parked, and leaves
// the one it was on; the next move of the pointer goes on from there.
TEST_F(ManyWorkspaces, HoverFollowsThePointerWhenTheWheelScrollsTheList) {
    state().parked_expanded = true;
    open();
    QWidget* viewport = find<QScrollArea>("workspace-list")->viewport();
    QWidget* content = find("workspace-list-content");
    const QPoint at(viewport->width() / 2, viewport->height() / 2);
    const auto row_under = [&](QPoint p) {
        QWidget* w = viewport->childAt(p);
        while (w && !qobject_cast<WorkspaceRow*>(w)) w = w->parentWidget();
        return qobject_cast<WorkspaceRow*>(w);
    };
    const auto hovered_rows = [&] {
        std::vector<QString> out;
        for (auto* row : content->findChildren<WorkspaceRow*>())
            if (row->isVisible() && row->underMouse()) out.push_back(row->objectName());
        return out;
    };
    // A row's own hover colour, left of its name, where nothing else is drawn.
    const auto fill_of = [](WorkspaceRow* row) {
        return row->grab().toImage().pixelColor(3, row->height() / 2);
    };
    WindowPointer::move(viewport, at, Qt::NoButton);
    WorkspaceRow* before = row_under(at);
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(hovered_rows(), std::vector<QString>{before->objectName()});
    ASSERT_EQ(opacity_of(before->dots()), 1.0);
    QColor hovered_fill = fill_of(before);

    struct Turn {
        const char* name;
        int notches;
    };
    for (const Turn& turn : {Turn{"down among the open rows", 2}, Turn{"down into the parked rows", 20},
                             Turn{"one notch up", -1}, Turn{"back up to the top rows", -21}}) {
        SCOPED_TRACE(turn.name);
        const QPointer<WorkspaceRow> left(before);
        WindowPointer::wheel(viewport, at, turn.notches);
        settle();
        WorkspaceRow* now = row_under(at);
        ASSERT_NE(now, nullptr);
        ASSERT_NE(now, left.data()) << "the list moved under the pointer";

        EXPECT_EQ(hovered_rows(), std::vector<QString>{now->objectName()});
        EXPECT_EQ(opacity_of(now->dots()), 1.0) << "its \"⋯\" button shows";
        WorkspaceRow* neighbour = row_under(at + QPoint(0, WorkspaceRow::kHeight + 2));
        ASSERT_NE(neighbour, nullptr);
        EXPECT_NE(fill_of(now), fill_of(neighbour)) << "it is highlighted, the row below it is not";
        if (left) {
            EXPECT_EQ(opacity_of(left->dots()), 0.0);
            EXPECT_NE(fill_of(left), hovered_fill) << "the row it left is no longer highlighted";
        }
        before = now;
        hovered_fill = fill_of(now);
    }

    // The pointer moves on by one row: the hover goes with it, and only there.
    const QPoint below = at + QPoint(0, WorkspaceRow::kHeight + 2);
    WindowPointer::move(viewport, below, Qt::NoButton);
    WorkspaceRow* next = row_under(below);
    ASSERT_TRUE(next && next != before);
    EXPECT_EQ(hovered_rows(), std::vector<QString>{next->objectName()});
    EXPECT_EQ(opacity_of(before->dots()), 0.0);
}

}  // namespace
}  // namespace korvid::testing
