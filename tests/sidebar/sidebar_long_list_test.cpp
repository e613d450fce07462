// Renders of a long workspace list: a render that changes nothing leaves every
// row alone, a change reaches only the rows it changed, and a parked list of
// thousands makes the rows in view, bringing the others as it scrolls.
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <map>
#include <set>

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
        const int last = std::min(kParked, (viewport->height() - top + ParkedRows::kPitch - 1) / ParkedRows::kPitch);
        return {first, last};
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
    // Turns the mouse wheel over the list, `notches` times down.
    void wheel(int notches) {
        QWidget* viewport = find<QScrollArea>("workspace-list")->viewport();
        const QPointF at = viewport->rect().center();
        for (int i = 0; i < notches; ++i) {
            QWheelEvent e(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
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

// The row being renamed, or with its menu open, stays while the list scrolls far
// away and back: the typing and the menu go on.
TEST_F(VeryLongList, RenameAndMenuOutliveScrollingAway) {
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
    scroll_bar()->setValue(0);
    settle();
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_EQ(state().find_workspace("p2")->name, "Far away");
    EXPECT_EQ(find<WorkspaceRow>("parked:2")->name()->text(), "Far away");

    click("ws-menu:1003");  // parked:3's dots
    ASSERT_TRUE(state().popover);
    scroll_bar()->setValue(scroll_bar()->maximum());
    settle();
    EXPECT_EQ(*state().popover, Popover::WorkspaceMenu("p3")) << "the menu stays open";
    EXPECT_NE(find("parked:3"), nullptr);
}

}  // namespace
}  // namespace korvid::testing
