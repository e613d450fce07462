// Renders of a long workspace list: a render that changes nothing leaves every
// row alone, a change reaches only the rows it changed, and a list longer than
// one render makes is finished by the renders that follow.
#include <map>
#include <set>

#include "sidebar_fixture.h"

namespace korvid::testing {
namespace {

// wa (active, three panes) and wb in "main", then `parked` parked workspaces p0, p1, ...
StoreData long_store(int parked) {
    StoreData d = sample_store();
    auto& list = d.workspaces->workspaces;
    list.erase(list.begin() + 2);  // wc lives in another window
    for (int i = 0; i < parked; ++i) {
        const std::string id = "p" + std::to_string(i);
        list.push_back(workspace(id, "main", {pane(id + "-1")}, id + "-1", true));
        list.back().name = "Parked " + std::to_string(i);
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

// Rows in the order the list shows them, with their names, and whether each one is shown.
std::vector<std::string> shown_rows(SidebarWindow& w) {
    std::vector<std::string> out;
    QWidget* list = w.find("workspace-list-content");
    auto* layout = list->layout();
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* item = layout->itemAt(i)->widget();
        if (!item) continue;
        if (auto* row = qobject_cast<WorkspaceRow*>(item)) {
            out.push_back(row->objectName().toStdString() + "=" + row->name()->text().toStdString() +
                          (row->isVisible() ? "" : " hidden"));
        } else {
            out.push_back(item->objectName().toStdString() + (item->isVisible() ? "" : " hidden"));
        }
    }
    return out;
}

struct VeryLongList : SidebarTest {
    static constexpr int kParked = int(SidebarView::kNewRowsPerRender) * 2 + 5;
    VeryLongList() : SidebarTest(long_store(kParked)) { state().parked_expanded = true; }
};

TEST_F(VeryLongList, ListLongerThanOneRenderIsFinishedByTheNextOnes) {
    SidebarWindow& w = open();
    // What the window's root view does: render again on a later turn.
    QObject::connect(w.sidebar, &SidebarView::more_rows, &w, [&w] {
        QMetaObject::invokeMethod(
            &w, [&w] { w.render(); }, Qt::QueuedConnection);
    });
    w.render();
    for (int i = 0; i < 10 && w.sidebar->rows_pending(); ++i) settle();
    ASSERT_FALSE(w.sidebar->rows_pending());
    std::vector<std::string> rows = shown_rows(w);
    ASSERT_EQ(rows.size(), std::size_t(2 + 1 + 1 + kParked + 0))
        << "ws:0, pane-list, ws:1, parked-box, the rows";
    EXPECT_EQ(rows[0], "ws:0=Name wa");
    EXPECT_EQ(rows[1], "pane-list");
    EXPECT_EQ(rows[3], "parked-box");
    for (int i = 0; i < kParked; ++i)
        ASSERT_EQ(rows[std::size_t(4 + i)], "parked:" + std::to_string(i) + "=Parked " + std::to_string(i));
    // Rows are laid out one under the other.
    EXPECT_EQ(
        find("parked:1")->y() - find("parked:0")->y(),
        find(QString("parked:%1").arg(kParked - 1))->y() - find(QString("parked:%1").arg(kParked - 2))->y());

    // Closing the list drops its rows; opening it again makes them anew.
    click("parked-toggle");
    settle();
    EXPECT_EQ(find("parked:0"), nullptr);
    EXPECT_EQ(shown_rows(w).size(), 4u);
    click("parked-toggle");
    for (int i = 0; i < 10 && w.sidebar->rows_pending(); ++i) settle();
    EXPECT_EQ(shown_rows(w).size(), std::size_t(4 + kParked));
}

}  // namespace
}  // namespace korvid::testing
