// The sidebar inside a running korvid window: what the window's keys do to it.
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "ui/parts/elided_label.h"
#include "ui/parts/popover.h"
#include "ui/sidebar/workspace_row.h"
#include "ui/text_input/text_input.h"
#include "windows/app_fixture.h"

namespace korvid::testing {
namespace {

class SidebarInWindow : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Many panes: a shell that waits quietly.
        use_shell_script("quiet-shell.sh", "#!/bin/sh\nexec sleep 60\n");
    }
};

// Ctrl+Shift+N with more workspaces than the list shows: the new one's row is in view.
TEST_F(SidebarInWindow, NewWorkspaceKeyShowsTheNewRow) {
    std::vector<Workspace> list;
    for (int i = 0; i < 20; ++i)
        list.push_back(workspace("w" + std::to_string(i), "Work " + std::to_string(i), "main",
                                 {pane("p" + std::to_string(i))}));
    write_workspaces(std::move(list), [](StoreData& d) {
        d.workspaces->active_by_window = {{"main", "w0"}};
    });
    start();
    MainWindow* window = app->main_window("main");
    ASSERT_NE(window, nullptr);
    window->resize(1000, 600);
    window->activateWindow();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(wait_until([&] { return window->isActiveWindow(); }));
    settle();
    auto* list_area = window->findChild<QScrollArea*>("workspace-list");
    ASSERT_NE(list_area, nullptr);
    QWidget* viewport = list_area->viewport();
    ASSERT_GT(list_area->verticalScrollBar()->maximum(), 0) << "the list is longer than its view";

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const std::size_t before = state().workspaces().size();
        // The key as the user presses it, to whatever has the keys (the terminal).
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        settle();
        ASSERT_EQ(state().workspaces().size(), before + 1);
        const Workspace& made = state().workspaces().back();
        ASSERT_EQ(state().store.workspaces->active_by_window.at("main"), made.id);
        auto* row = window->findChild<WorkspaceRow*>(QString("ws:%1").arg(before));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->name()->text(), QString::fromStdString(made.name));
        const QRect r(row->mapTo(viewport, QPoint(0, 0)), row->size());
        EXPECT_TRUE(viewport->rect().contains(r))
            << r.top() << ".." << r.bottom() << " of " << viewport->height();
        // Back to the top, as a user might have scrolled, before the next one.
        list_area->verticalScrollBar()->setValue(0);
        settle();
    }
}

// korvid starts with 30 workspaces, the last one active, in a window whose stored size is
// not the default: once the window has that size, the active row is in view; and it stays in
// view through the resizes that would hide it.
TEST_F(SidebarInWindow, ActiveRowIsInViewAtTheStoredSizeAndAfterResizes) {
    struct Case {
        const char* name;
        WindowBounds bounds;
    };
    const std::vector<Case> cases{
        {"smaller than the default", {60, 40, 1000, 560, false}},
        {"larger than the default", {0, 0, 1500, 950, false}},
        {"maximised", {60, 40, 900, 500, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete app.data();
        std::vector<Workspace> list;
        for (int i = 0; i < 30; ++i)
            list.push_back(workspace("w" + std::to_string(i), "Work " + std::to_string(i), "main",
                                     {pane("p" + std::to_string(i))}));
        write_workspaces(std::move(list), [&](StoreData& d) {
            d.workspaces->active_by_window = {{"main", "w29"}};
            d.window_bounds["main"] = c.bounds;
        });
        start();
        MainWindow* window = app->main_window("main");
        ASSERT_NE(window, nullptr);
        settle();
        auto* list_area = window->findChild<QScrollArea*>("workspace-list");
        ASSERT_NE(list_area, nullptr);
        QWidget* viewport = list_area->viewport();
        ASSERT_GT(list_area->verticalScrollBar()->maximum(), 0) << "the list is longer than its view";
        for (const int height : {0, 520, 440, 700}) {
            SCOPED_TRACE(height);
            if (height) {
                window->showNormal();
                window->resize(window->width(), height);
                settle();
            }
            auto* row = window->findChild<WorkspaceRow*>("ws:29");
            ASSERT_NE(row, nullptr);
            ASSERT_EQ(row->name()->text(), "Work 29");
            const QRect r(row->mapTo(viewport, QPoint(0, 0)), row->size());
            EXPECT_TRUE(row->isVisible() && viewport->rect().contains(r))
                << r.top() << ".." << r.bottom() << " of " << viewport->height();
        }
    }
}

}  // namespace
}  // namespace korvid::testing
