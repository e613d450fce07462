// A render that changes nothing on screen repaints nothing. The window renders
// again on every change of the state and on every resource sample; a widget
// that asked for a repaint on each of those renders kept an idle korvid busy
// painting its whole pane area.
#include <gmock/gmock.h>

#include <QFile>
#include <QPaintEvent>
#include <map>

#include "resources/resource_feed.h"
#include "ui/root/actions.h"
#include "ui/root/main_window.h"
#include "ui/root/root.h"
#include "windows/app_fixture.h"

namespace korvid::testing {
namespace {

// Counts the paint events each widget receives while it is installed.
class PaintCounter : public QObject {
public:
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    std::map<std::string, int> painted;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            const std::string id = o->objectName().toStdString();
            ++painted[std::string(o->metaObject()->className()) + (id.empty() ? "" : "#" + id)];
        }
        return false;
    }
};

class Repaints : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        use_shell_script("quiet-shell.sh", "#!/bin/sh\nexec sleep 60\n");
    }
    // Lets every pending render and paint run.
    void settle() {
        spin(50);
        wait_until([&] { return !app->main_window("main")->root()->render_pending(); });
        spin(50);
    }
};

TEST_F(Repaints, ARenderThatChangesNothingPaintsNothing) {
    Workspace busy = workspace("wa", "Work", "main", {pane("pa"), pane("pb", "Build"), pane("pc")});
    Workspace parked = workspace("wb", "Later", "main", {pane("pd")});
    parked.parked = true;
    write_workspaces({busy, parked, workspace("wc", "Other", "main", {pane("pe")})});
    start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->main_window("main")));
    settle();
    spin(300);  // the panes' shells start and the first samples arrive

    for (int round = 0; round < 3; ++round) {
        settle();
        PaintCounter counter;
        const int renders = app->main_window("main")->root()->render_count();
        // A change of the state that shows nowhere, and a resource feed that
        // reports without a new sample.
        state().notify();
        if (state().resources) state().resources->notify();
        settle();
        ASSERT_GT(app->main_window("main")->root()->render_count(), renders) << "the change did not render";
        std::string painted;
        for (const auto& [name, count] : counter.painted)
            painted += " " + name + " x" + std::to_string(count);
        EXPECT_EQ(painted, "") << "round " << round;
    }
}

// Each window action renders the window once. One that hands a pane the keys renders that
// pane at once (the keys typed next reach it) and the whole window once after; the render its
// change had asked for finds nothing left to do.
TEST_F(Repaints, EachActionRendersTheWindowOnce) {
    write_workspaces({workspace("wa", "Work", "main", {pane("pa"), pane("pb")})});
    start();
    MainWindow* window = app->main_window("main");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    settle();
    for (const ActionId id :
         {ActionId::NewTerminal, ActionId::CloseTerminal, ActionId::NewWorkspace, ActionId::ToggleSidebar,
          ActionId::ToggleSidebar, ActionId::OpenSettings, ActionId::OpenSettings, ActionId::NewTerminal}) {
        SCOPED_TRACE(window->actions()->action(id)->text().toStdString());
        settle();
        const int renders = window->root()->render_count();
        const int keys_first = window->root()->keys_first_renders();
        window->actions()->action(id)->trigger();
        settle();
        EXPECT_EQ(window->root()->render_count(), renders + 1);
        EXPECT_LE(window->root()->keys_first_renders(), keys_first + 1);
    }
}

}  // namespace
}  // namespace korvid::testing
